#include "Models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace classicart {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct P2 {
  double x, y;
};

class Obj {
 public:
  int vertex(double x, double y, double z) {
    text_ += "v " + num(x) + " " + num(y) + " " + num(z) + "\n";
    return ++vertices_;
  }
  int normal(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l > 0) x /= l, y /= l, z /= l;
    text_ += "vn " + num(x) + " " + num(y) + " " + num(z) + "\n";
    return ++normals_;
  }
  int uv(double u, double v) {
    text_ += "vt " + num(u) + " " + num(v) + "\n";
    return ++uvs_;
  }
  // A face with, per corner, a normal and a texture point when given; flat
  // shaded without normals.
  void face(const std::vector<int>& v, const std::vector<int>& n = {},
            const std::vector<int>& t = {}) {
    text_ += "f";
    for (size_t i = 0; i < v.size(); ++i) {
      text_ += " " + std::to_string(v[i]);
      if (!n.empty() || !t.empty()) text_ += "/" + (t.empty() ? "" : std::to_string(t[i]));
      if (!n.empty()) text_ += "/" + std::to_string(n[i]);
    }
    text_ += "\n";
  }
  bool write(const std::string& path) const {
    std::ofstream out(path);
    out << "# Made by pindora-classicart.\n" << text_;
    return static_cast<bool>(out);
  }

 private:
  static std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.5f", std::fabs(v) < 5e-6 ? 0.0 : v);
    return b;
  }
  std::string text_;
  int vertices_ = 0, normals_ = 0, uvs_ = 0;
};

// A surface of revolution about y from a profile of (radius, height) points,
// bottom to top, closed by flat caps where the profile leaves the axis.
// Smooth shading follows the profile; a corner in it is made by repeating a
// point. With uvAlong, texture u runs from the lowest point to the highest, so
// a strip texture lies along the axis.
// An open lathe has no caps.
Obj lathe(const std::vector<P2>& profile, int segments, bool smooth, bool uvAlong = false,
          bool open = false) {
  Obj obj;
  const int rows = static_cast<int>(profile.size());
  std::vector<std::vector<int>> v(rows, std::vector<int>(segments));
  std::vector<std::vector<int>> n(rows, std::vector<int>(segments));
  std::vector<int> t(rows);
  const double y0 = profile.front().y, y1 = profile.back().y;
  for (int r = 0; r < rows; ++r) {
    if (uvAlong) t[r] = obj.uv(y1 > y0 ? (profile[r].y - y0) / (y1 - y0) : 0, 0.5);
    // The profile's outward normal, from its neighbours.
    const P2 a = profile[std::max(0, r - 1)], b = profile[std::min(rows - 1, r + 1)];
    double nx = b.y - a.y, ny = -(b.x - a.x);
    for (int s = 0; s < segments; ++s) {
      const double t = 2 * kPi * s / segments;
      v[r][s] = obj.vertex(profile[r].x * std::cos(t), profile[r].y, profile[r].x * std::sin(t));
      if (smooth) n[r][s] = obj.normal(nx * std::cos(t), ny, nx * std::sin(t));
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      const int s2 = (s + 1) % segments;
      if (smooth) {
        std::vector<int> uvs;
        if (uvAlong) uvs = {t[r], t[r + 1], t[r + 1], t[r]};
        obj.face({v[r][s], v[r + 1][s], v[r + 1][s2], v[r][s2]},
                 {n[r][s], n[r + 1][s], n[r + 1][s2], n[r][s2]}, uvs);
      } else {
        obj.face({v[r][s], v[r + 1][s], v[r + 1][s2], v[r][s2]});
      }
    }
  }
  auto cap = [&](int r, bool top) {
    if (open || profile[r].x < 1e-9) return;
    std::vector<int> ring;
    for (int s = 0; s < segments; ++s) ring.push_back(v[r][top ? segments - 1 - s : s]);
    obj.face(ring);
  };
  cap(0, false);
  cap(rows - 1, true);
  return obj;
}

// A flat outline in the x-z plane, extruded from y = 0 to y = height; the
// outline runs counter-clockwise seen from above and is convex in parts
// listed separately.
Obj extrude(const std::vector<std::vector<P2>>& parts, double height) {
  Obj obj;
  for (const auto& outline : parts) {
    const int k = static_cast<int>(outline.size());
    std::vector<int> lo, hi;
    for (const P2& p : outline) {
      lo.push_back(obj.vertex(p.x, 0, p.y));
      hi.push_back(obj.vertex(p.x, height, p.y));
    }
    std::vector<int> top(hi.rbegin(), hi.rend());
    obj.face(top);
    obj.face(lo);
    for (int i = 0; i < k; ++i) obj.face({lo[i], hi[i], hi[(i + 1) % k], lo[(i + 1) % k]});
  }
  return obj;
}

// Rounded ends on a straight side: a capsule of radius 1 and height h + 2.
std::vector<P2> capsuleProfile(double h) {
  std::vector<P2> p;
  const int steps = 8;
  for (int i = 0; i <= steps; ++i) {
    const double a = -kPi / 2 + kPi / 2 * i / steps;
    p.push_back({std::cos(a), 1 + std::sin(a)});
  }
  for (int i = 0; i <= steps; ++i) {
    const double a = kPi / 2 * i / steps;
    p.push_back({std::cos(a), 1 + h + std::sin(a)});
  }
  return p;
}

}  // namespace

bool writeModels(const std::string& folder, std::string& error) {
  const std::vector<std::pair<std::string, std::function<Obj()>>> models = {
      // A sharpened point: the pencil's wood and lead, the marker's nib.
      {"cone",
       [] {
         return lathe({{1, 0}, {0, 1}}, 32, true);
       }},
      // The pencil's body, flat-sided.
      {"hexprism",
       [] {
         return lathe({{1, 0}, {1, 1}}, 6, false);
       }},
      // A pastel stick with a worn, bevelled end.
      {"crayon",
       [] {
         return lathe({{1, 0}, {1, 0.78}, {0.9, 0.86}, {0.55, 0.97}, {0, 1}}, 28, true);
       }},
      // The marker's barrel and cap, the roller's handle.
      {"capsule", [] { return lathe(capsuleProfile(2), 28, true); }},
      // A paint jar with a rim, open at the top; the paint is a separate disc.
      {"jar",
       [] {
         return lathe({{0, 0},
                       {0.8, 0},
                       {0.92, 0.06},
                       {0.95, 0.2},
                       {0.95, 0.78},
                       {1.02, 0.84},
                       {1.02, 1},
                       {0.9, 1},
                       {0.9, 0.9}},
                      36, true, false, true);
       }},
      // The paint in a jar, a little domed, with the jar's radius of 1.
      {"paint",
       [] {
         return lathe({{0, 0.55}, {0.9, 0.55}, {0.9, 0.8}, {0.72, 0.87}, {0, 0.89}}, 36, true);
       }},
      // The roller's drum, its gradient running along the axis.
      {"drum",
       [] {
         return lathe({{0, 0}, {0.9, 0}, {1, 0.03}, {1, 0.97}, {0.9, 1}, {0, 1}}, 36, true, true);
       }},
      // A hint arrow pointing along +x, in two convex parts.
      {"arrow",
       [] {
         return extrude({{{0, -0.17}, {0.56, -0.17}, {0.56, 0.17}, {0, 0.17}},
                         {{0.5, -0.44}, {1, 0}, {0.5, 0.44}}},
                        0.12);
       }},
  };
  for (const auto& [name, make] : models) {
    const std::string path = folder + "/" + name + ".obj";
    if (!make().write(path)) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace classicart
