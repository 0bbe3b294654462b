// The parts of the desktop backend that need no display: pitch resampling,
// the window icon, and the primitive meshes against the sizes the engine
// picks with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backend/Audio.h"
#include "backend/GlMeshes.h"
#include "backend/WindowIcon.h"
#include "platform/assets.h"

namespace pindora {
namespace {

TEST(Pitch, ResamplingChangesTheLengthByThePitch) {
  struct Case {
    float pitch;
    size_t frames;
    size_t expected;
  };
  const Case cases[] = {
      {1.0f, 44100, 44100}, {2.0f, 44100, 22050}, {0.5f, 44100, 88200},
      {1.5f, 3000, 2000},   {0.8f, 1000, 1250},   {3.0f, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> in(c.frames * 2, 100);
    auto out = resampleForPitch(in.data(), c.frames, 2, c.pitch);
    EXPECT_EQ(out.size(), c.expected * 2) << "pitch " << c.pitch;
  }
  std::vector<int16_t> in(100, 1);
  EXPECT_TRUE(resampleForPitch(in.data(), 100, 1, 0.0f).empty());
  EXPECT_TRUE(resampleForPitch(in.data(), 100, 1, -1.0f).empty());
}

TEST(Pitch, ResamplingKeepsChannelsApartAndInterpolates) {
  // Left a rising ramp, right a constant: pitch 2 takes every other left
  // sample, half pitch puts midpoints between them.
  std::vector<int16_t> in;
  for (int i = 0; i < 8; ++i) in.insert(in.end(), {static_cast<int16_t>(i * 100), -7});
  auto up = resampleForPitch(in.data(), 8, 2, 2.0f);
  ASSERT_EQ(up.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(up[i * 2], i * 200);
    EXPECT_EQ(up[i * 2 + 1], -7);
  }
  auto down = resampleForPitch(in.data(), 8, 2, 0.5f);
  ASSERT_EQ(down.size(), 32u);
  EXPECT_EQ(down[2], 50);    // halfway between 0 and 100
  EXPECT_EQ(down[30], 700);  // past the end it holds the last sample
  EXPECT_TRUE(std::all_of(down.begin(), down.end(),
                          [&, i = 0](int16_t s) mutable { return (i++ % 2 == 0) || s == -7; }));
}

TEST(WindowIcon, APalettePaintedOnAVioletTileWithClearCorners) {
  for (int size : {32, 64}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> icon = drawWindowIcon(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size * size * 4));
    auto at = [&](float fx, float fy) {
      const int x = static_cast<int>(fx * size), y = static_cast<int>(fy * size);
      return &icon[(static_cast<size_t>(y) * size + x) * 4];
    };
    EXPECT_EQ(at(0, 0)[3], 0) << "the tile's rounded corner is clear";
    const uint8_t* edge = at(0.05f, 0.5f);
    EXPECT_EQ(edge[3], 255);
    EXPECT_GT(edge[2], edge[1]) << "violet tile";
    const uint8_t* middle = at(0.5f, 0.5f);
    EXPECT_GT(middle[0], 240) << "paper in the middle";
    EXPECT_GT(middle[1], 230);
  }
}

TEST(Primitives, DrawnSizesMatchTheBoundsUsedForPicking) {
  for (const char* name : {"plane", "quad", "cube", "roundedbox", "cylinder", "sphere"}) {
    MeshData d;
    ASSERT_TRUE(makePrimitive(name, d)) << name;
    ASSERT_FALSE(d.indices.empty()) << name;
    Vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < d.vertices.size(); i += 8) {
      Vec3 p(d.vertices[i], d.vertices[i + 1], d.vertices[i + 2]);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
      Vec3 n(d.vertices[i + 3], d.vertices[i + 4], d.vertices[i + 5]);
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << name;
    }
    for (uint32_t idx : d.indices) ASSERT_LT(idx, d.count()) << name;
    bool known = false;
    Bounds b = Assets::primitiveBounds(name, &known);
    ASSERT_TRUE(known) << name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hi[k] - lo[k], b.size[k], 1e-3f) << name << " axis " << k;
      EXPECT_NEAR((hi[k] + lo[k]) * 0.5f, b.center[k], 1e-3f) << name << " axis " << k;
    }
  }
  MeshData d;
  EXPECT_FALSE(makePrimitive("teapot", d));
}

// The rounded box keeps the surface of a finely split cube pulled onto the
// rounded box: each point of that fine surface lies on one of its fewer
// triangles, and its rounded bands keep the fine steps.
TEST(Primitives, RoundedBoxKeepsTheSurfaceOfTheFineGrid) {
  MeshData box;
  ASSERT_TRUE(makePrimitive("roundedbox", box));
  EXPECT_LE(box.indices.size() / 3, 400u);
  auto at = [&](uint32_t i) {
    return Vec3(box.vertices[i * 8], box.vertices[i * 8 + 1], box.vertices[i * 8 + 2]);
  };
  auto onSurface = [&](Vec3 p) {
    for (size_t t = 0; t < box.indices.size(); t += 3) {
      Vec3 a = at(box.indices[t]), b = at(box.indices[t + 1]), c = at(box.indices[t + 2]);
      Vec3 n = glm::cross(b - a, c - a);
      float area = glm::length(n);
      if (area < 1e-9f || std::fabs(glm::dot(p - a, n / area)) > 1e-5f) continue;
      // Barycentric coordinates within the triangle's plane.
      float u = glm::dot(glm::cross(c - b, p - b), n) / (area * area);
      float v = glm::dot(glm::cross(a - c, p - c), n) / (area * area);
      if (u >= -1e-4f && v >= -1e-4f && u + v <= 1 + 1e-4f) return true;
    }
    return false;
  };
  // The fine surface: a 16-step grid on each face, pulled onto the box.
  const float radius = 0.12f, inner = 0.5f - radius;
  int missed = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-0.5f, 0.5f}) {
      for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
          Vec3 p;
          p[axis] = side;
          p[(axis + 1) % 3] = i / 16.0f - 0.5f;
          p[(axis + 2) % 3] = j / 16.0f - 0.5f;
          Vec3 c = glm::clamp(p, Vec3(-inner), Vec3(inner));
          if (!onSurface(c + glm::normalize(p - c) * radius)) ++missed;
        }
      }
    }
  }
  EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace pindora
