/*
 * Compares two recorded frames and works out which screen rectangles have to be drawn again. Each
 * list is first replayed without GL: a walk tracks the state and turns each draw or clear into a
 * hash key, the bounds it may write and the versions of its scene textures. The two sequences are
 * then paired in order, and draws left without a partner damage their bounds. Paired draws cost
 * nothing unless a scene texture changed its version, in which case the changed texels are
 * projected to the screen where the draw supplies a mapping. The rectangles are finally merged,
 * and a false result asks for a full redraw.
 */
#include "backend/Damage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

namespace pindora {

namespace {

// The result depends on the order of the calls, so both frames must fold the same fields in the
// same sequence for equal state to give equal keys.
uint64_t mix(uint64_t h, uint64_t v) {
  // splitmix64 over the running value: cheap, and spreads every bit.
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h;
}

// Draw::mapped holds one bit per unit in 32 bits, so this can't go above 32 without widening that
// mask.
constexpr int kUnits = 16;

struct Unit {
  uint64_t identity = 0;  // what is bound, without a scene texture's version
  // Points into the textures_ of the list being parsed, so that list must outlive the parsed
  // result.
  const TexturePtr* scene = nullptr;
  uint64_t version = 0;
};

// One draw call (or clear) of the screen, with everything it depends on.
struct Draw {
  // Covers the state but leaves out scene texture versions. A draw whose texture merely got new
  // pixels therefore still pairs with its predecessor, and the versions are compared afterwards.
  uint64_t key = 0;
  Rect bounds;
  std::array<const TexturePtr*, kUnits> scene{};
  std::array<uint64_t, kUnits> version{};
  uint32_t mapped = 0;
  Mat4 uvToClip{1};

  bool sameAs(const Draw& o) const { return key == o.key && bounds == o.bounds; }
};

}  // namespace

struct Damage::Parsed {
  std::vector<Draw> draws;
  // Once set it stays set, and makes between() give up on partial drawing.
  bool offscreen = false;
};

// Walks the list as GL would run it, keeping the state each draw sees.
Damage::Parsed Damage::parse(const DrawList& list, int width, int height) {
  const std::vector<uint32_t>& words = list.words_;
  const std::vector<TexturePtr>& textures = list.textures_;
  const std::vector<std::shared_ptr<const void>>& owners = list.owners_;
  using Op = uint32_t;
  Parsed p;
  const Rect whole{0, 0, width, height};
  uint32_t program = 0;
  // Uniform values live in their program: a hash per slot, and per program
  // the XOR of its slots' hashes, kept up to date as slots change.
  std::unordered_map<uint64_t, uint64_t> slots;
  std::unordered_map<uint32_t, uint64_t> programs;
  std::array<Unit, kUnits> units{};
  uint64_t vertexArray = 0;
  std::map<uint32_t, uint32_t> switches;
  uint32_t depthMask = 1, colourMask = 1, depthFunc = 0, blendAlpha = 0;
  std::array<uint32_t, 3> stencilFunc{}, stencilOp{};
  uint32_t viewport[2] = {0, 0};
  Rect pendingBounds = whole;
  bool haveBounds = false;
  Rect pendingClip = whole;
  uint32_t mapped = 0;
  Mat4 uvToClip{1};

  auto stateKey = [&](uint64_t opHash) {
    uint64_t h = mix(opHash, program);
    // A program that has had no uniform set gets a zero entry here.
    h = mix(h, programs[program]);
    for (const Unit& u : units) h = mix(h, u.identity);
    h = mix(h, vertexArray);
    // The ordered map makes the hash independent of the order in which the switches were first
    // set.
    for (auto [cap, on] : switches) h = mix(mix(h, cap), on);
    h = mix(h, depthMask);
    h = mix(h, colourMask);
    h = mix(h, depthFunc);
    h = mix(h, blendAlpha);
    for (uint32_t v : stencilFunc) h = mix(h, v);
    for (uint32_t v : stencilOp) h = mix(h, v);
    h = mix(mix(h, viewport[0]), viewport[1]);
    return h;
  };
  // Bounds, clip and texture mapping apply to one draw and are reset here, while the rest of the
  // state carries over to the next one.
  auto emit = [&](uint64_t opHash) {
    Draw d;
    d.key = stateKey(opHash);
    // A clipped draw writes nothing outside its clip: clipped the same,
    // two draws of the same state are the same.
    d.bounds = (haveBounds ? pendingBounds : whole).intersected(pendingClip);
    for (int i = 0; i < kUnits; ++i) {
      d.scene[i] = units[i].scene;
      d.version[i] = units[i].version;
    }
    d.mapped = mapped;
    d.uvToClip = uvToClip;
    p.draws.push_back(d);
    haveBounds = false;
    pendingClip = whole;
    mapped = 0;
  };

  const uint32_t* w = words.data();
  const uint32_t* end = w + words.size();
  const uint32_t* a = w;  // the words of the op at hand
  auto uniform = [&](int n) {
    // Program in the high half, location in the low half: program 3 with location 5 gives
    // 0x0000000300000005.
    const uint64_t slot = (static_cast<uint64_t>(program) << 32) | a[0];
    uint64_t h = mix(n, a[0]);
    for (int i = 1; i <= n; ++i) h = mix(h, a[i]);
    uint64_t& old = slots[slot];
    uint64_t& agg = programs[program];
    // Takes the slot's old hash out and puts the new one in: with slots x and y the sum is x^y,
    // and changing x to z gives x^y^x^z = y^z. A slot set for the first time has an old hash of 0,
    // so nothing is taken out.
    agg ^= old ^ h;
    old = h;
  };
  while (w < end) {
    const Op o = *w++;
    // Must come before kArgs is indexed, since without a known length the next op can't be found
    // either.
    if (o >= DrawList::kOpCount) {
      // Not a word this walk knows: draw it all.
      p.offscreen = true;
      return p;
    }
    a = w;
    w += DrawList::kArgs[o];
    switch (o) {
      case DrawList::kProgram:
        program = a[0];
        break;
      case DrawList::kUniform1i:
      case DrawList::kUniform1f:
        uniform(1);
        break;
      case DrawList::kUniform2f:
        uniform(2);
        break;
      case DrawList::kUniform3f:
        uniform(3);
        break;
      case DrawList::kUniform4f:
        uniform(4);
        break;
      case DrawList::kUniformMat3:
        uniform(9);
        break;
      case DrawList::kUniformMat4:
        uniform(16);
        break;
      case DrawList::kTextureId:
      case DrawList::kTextureScene: {
        if (a[0] < kUnits) {
          Unit& u = units[a[0]];
          if (o == DrawList::kTextureId) {
            // The leading 1 here and 2 below keep a raw texture id and a scene texture's address
            // apart. All the words of a raw id go into the identity, so a change in any of them
            // makes it a different draw.
            u.identity = mix(mix(1, a[1]), (static_cast<uint64_t>(a[3]) << 32) | a[2]);
            u.scene = nullptr;
            u.version = 0;
          } else {
            const TexturePtr& t = textures[a[1]];
            u.identity = mix(2, reinterpret_cast<uintptr_t>(t.get()));
            u.scene = &t;
            u.version = (static_cast<uint64_t>(a[3]) << 32) | a[2];
          }
        } else {
          // A unit past what is tracked: no telling what changed.
          p.offscreen = true;
        }
        break;
      }
      case DrawList::kVertexArray:
        // a[1] is an owner's index plus one, with 0 for none; hashing the owner's address tells
        // apart arrays that share an id but not an owner.
        vertexArray = mix(a[0], a[1] ? reinterpret_cast<uintptr_t>(owners[a[1] - 1].get()) : 0);
        break;
      case DrawList::kDrawTriangles:
        emit(mix(o, a[0]));
        break;
      case DrawList::kDrawQuad:
        emit(o);
        break;
      case DrawList::kEnable:
        switches[a[0]] = a[1];
        break;
      case DrawList::kDepthMask:
        depthMask = a[0];
        break;
      case DrawList::kColourMask:
        colourMask = a[0];
        break;
      case DrawList::kDepthFunc:
        depthFunc = a[0];
        break;
      case DrawList::kStencilFunc:
        std::copy(a, a + 3, stencilFunc.begin());
        break;
      case DrawList::kStencilOp:
        std::copy(a, a + 3, stencilOp.begin());
        break;
      case DrawList::kBlendAlpha:
        blendAlpha = 1;
        break;
      case DrawList::kViewport:
        viewport[0] = a[0];
        viewport[1] = a[1];
        break;
      case DrawList::kClear: {
        // Clears the whole screen (a pending clip waits for its draw).
        uint64_t h = o;
        for (int i = 0; i < 5; ++i) h = mix(h, a[i]);
        // emit() uses up the pending bounds, clip and mapping, which belong to the draw after the
        // clear. They are set aside so that the clear covers the whole screen, then put back.
        const Rect clip = pendingClip;
        const bool bounded = haveBounds;
        const uint32_t units = mapped;
        haveBounds = false;
        pendingClip = whole;
        emit(h);
        pendingClip = clip;
        haveBounds = bounded;
        mapped = units;
        break;
      }
      case DrawList::kTarget:
        // Target 0 is the screen and leaves the walk as it was.
        if (a[0]) p.offscreen = true;
        break;
      case DrawList::kReadBack:
        p.offscreen = true;
        break;
      case DrawList::kBounds:
        pendingBounds = DrawList::rectAt(a);
        haveBounds = true;
        break;
      case DrawList::kClip:
        pendingClip = DrawList::rectAt(a).intersected(whole);
        break;
      case DrawList::kUvMap: {
        // Bit u says that the matrix holds for unit u. The 16 floats follow in glm's column order.
        mapped = a[0];
        float m[16];
        for (int i = 0; i < 16; ++i) m[i] = DrawList::real(a[1 + i]);
        uvToClip = glm::make_mat4(m);
        break;
      }
      case DrawList::kOpCount:  // refused above
        break;
    }
  }
  return p;
}

Rect Damage::project(const Mat4& toClip, std::span<const Vec3> points, int width, int height,
                     float grow) {
  const Rect whole{0, 0, width, height};
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = -x0, y1 = -x0;
  for (Vec3 pt : points) {
    const Vec4 c = toClip * Vec4(pt, 1);
    // Behind the eye (or at it) the projection wraps around: no bound.
    if (!(c.w > 1e-6f)) return whole;
    // Clip space runs from -1 to 1: at width 800, c.x / c.w = -0.5 gives (-0.25 + 0.5) * 800 =
    // 200.
    const float x = (c.x / c.w * 0.5f + 0.5f) * width;
    const float y = (c.y / c.w * 0.5f + 0.5f) * height;
    if (!std::isfinite(x) || !std::isfinite(y)) return whole;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  if (points.empty()) return {};
  // A float too large for an int has no defined conversion, so the edges are held to a range well
  // outside the target first: 12000 for 1920 x 1080. Floor and ceil round outward so that partly
  // covered pixels stay in.
  const float limit = 4.0f * (width + height);
  x0 = std::clamp(std::floor(x0 - grow), -limit, limit);
  y0 = std::clamp(std::floor(y0 - grow), -limit, limit);
  x1 = std::clamp(std::ceil(x1 + grow), -limit, limit);
  y1 = std::clamp(std::ceil(y1 + grow), -limit, limit);
  const Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0)};
  return r.intersected(whole);
}

Rect Damage::projectTexels(const Mat4& uvToClip, const Rect& texels, int texWidth, int texHeight,
                           int width, int height) {
  const float tw = static_cast<float>(texWidth), th = static_cast<float>(texHeight);
  // Texel 64 with width 32 in a 256 wide texture spans u from 0.25 to 0.375. Values outside 0 to 1
  // are fine, as project() cuts the result to the target.
  const float u0 = texels.x / tw, v0 = texels.y / th;
  const float u1 = (texels.x + texels.width) / tw, v1 = (texels.y + texels.height) / th;
  const Vec3 corners[] = {{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}};
  return project(uvToClip, corners, width, height, kMargin);
}

bool Damage::fromUv(Vec4 uvRect, Mat4& out) {
  if (uvRect.z == 0 || uvRect.w == 0) return false;
  out = Mat4(1);
  // Inverts uv = xy + st * zw, giving st = uv / zw - xy / zw. With x = 0.25 and z = 0.5, u = 0.5
  // becomes s = 1 - 0.5 = 0.5. Column 3 holds the translation.
  out[0][0] = 1 / uvRect.z;
  out[1][1] = 1 / uvRect.w;
  out[3] = Vec4(-uvRect.x / uvRect.z, -uvRect.y / uvRect.w, 0, 1);
  return true;
}

static int64_t area(const Rect& r) {
  return r.empty() ? 0 : static_cast<int64_t>(r.width) * r.height;
}

void Damage::merge(std::vector<Rect>& rects, size_t limit) {
  std::erase_if(rects, [](const Rect& r) { return r.empty(); });
  // Each rectangle runs every draw again: two that lie close cost less as one.
  const int64_t slack = 64 * 64;
  // Joins a pair when their union costs at most 4096 pixels more than the two apart: 10 x 10
  // squares at x = 0 and x = 60 unite to 700 pixels, well under 200 + 4096. The scan restarts
  // after each join, because the larger rectangle may now reach ones already passed over. Each
  // join removes one entry, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const Rect u = rects[i].united(rects[j]);
        if (area(u) <= area(rects[i]) + area(rects[j]) + slack) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  // Still too many: join the pair that adds the least area until the limit holds. A limit of 0
  // counts as 1, so there are at least two rectangles here and the starting pair 0, 1 exists.
  while (rects.size() > std::max<size_t>(limit, 1)) {
    size_t bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const int64_t grow = area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
        if (grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    }
    rects[bi] = rects[bi].united(rects[bj]);
    // j is always above i, so erasing it leaves the united rectangle at bi in place.
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

bool Damage::between(const DrawList& previous, const DrawList& list, int width, int height,
                     const Uploaded& uploaded, std::vector<Rect>& out) {
  out.clear();
  const Parsed a = parse(previous, width, height);
  const Parsed b = parse(list, width, height);
  if (a.offscreen || b.offscreen) return false;

  const size_t n = a.draws.size(), m = b.draws.size();
  size_t head = 0;
  while (head < n && head < m && a.draws[head].sameAs(b.draws[head])) ++head;
  size_t tail = 0;
  // Stops short of the common start so that no draw is paired twice. Going from A B C D to A X C D
  // gives head 1 and tail 2, leaving B against X.
  while (tail < n - head && tail < m - head &&
         a.draws[n - 1 - tail].sameAs(b.draws[m - 1 - tail])) {
    ++tail;
  }
  // Pairs of draws that stay, in order: the common start and end, and the
  // longest common run of what lies between.
  std::vector<std::pair<size_t, size_t>> kept;
  for (size_t i = 0; i < head; ++i) kept.push_back({i, i});
  const size_t an = n - head - tail, bn = m - head - tail;
  std::vector<bool> aKept(n, false), bKept(m, false);
  // The table has one cell per pair plus a zero row and column as the base case, and is capped at
  // 1048576 cells. Above that the middle goes unpaired, which damages more of the screen but still
  // covers every change.
  if (an > 0 && bn > 0 && (an + 1) * (bn + 1) <= (1u << 20)) {
    std::vector<uint32_t> len((an + 1) * (bn + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return len[i * (bn + 1) + j]; };
    for (size_t i = an; i-- > 0;) {
      for (size_t j = bn; j-- > 0;) {
        // at(i, j) is the longest common run from i and j onward, so it's filled from the end and
        // can then be followed forward from 0, 0.
        at(i, j) = a.draws[head + i].sameAs(b.draws[head + j])
                       ? at(i + 1, j + 1) + 1
                       : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    for (size_t i = 0, j = 0; i < an && j < bn;) {
      if (a.draws[head + i].sameAs(b.draws[head + j])) {
        kept.push_back({head + i, head + j});
        ++i;
        ++j;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (size_t t = 0; t < tail; ++t) kept.push_back({n - tail + t, m - tail + t});

  std::vector<Rect> rects;
  // Uploaded reports changes since its last call, so asking twice about one texture would lose the
  // rectangle for the second draw. Each answer is kept and shared by all draws and units.
  std::unordered_map<const Texture*, Rect> changed;
  for (auto [i, j] : kept) {
    aKept[i] = bKept[j] = true;
    const Draw& was = a.draws[i];
    const Draw& is = b.draws[j];
    for (int u = 0; u < kUnits; ++u) {
      // Equal keys mean both draws have the same texture in this unit, so the versions can be
      // compared directly.
      if (!is.scene[u] || was.version[u] == is.version[u]) continue;
      const TexturePtr& t = *is.scene[u];
      auto found = changed.find(t.get());
      if (found == changed.end()) found = changed.emplace(t.get(), uploaded(t)).first;
      const Rect& r = found->second;
      if (r.empty()) continue;
      if (!(is.mapped & (1u << u))) {
        rects.push_back(is.bounds);
        continue;
      }
      // A texel changes what is drawn up to one texel around it (linear
      // filtering), so the rectangle grows by one on each side.
      const Rect grown{r.x - 1, r.y - 1, r.width + 2, r.height + 2};
      rects.push_back(projectTexels(is.uvToClip, grown, t->width(), t->height(), width, height)
                          .intersected(is.bounds));
    }
  }
  // A removed draw must be erased where it was and a new one drawn where it is, so a draw that
  // moved damages both places.
  for (size_t i = 0; i < n; ++i) {
    if (!aKept[i]) rects.push_back(a.draws[i].bounds);
  }
  for (size_t j = 0; j < m; ++j) {
    if (!bKept[j]) rects.push_back(b.draws[j].bounds);
  }
  merge(rects, 6);
  int64_t total = 0;
  for (const Rect& r : rects) total += area(r);
  // Past most of the screen the rectangles cost more than one whole pass.
  if (total * 10 > static_cast<int64_t>(width) * height * 7) return false;
  out = std::move(rects);
  return true;
}

}  // namespace pindora
