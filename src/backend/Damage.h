#pragma once
// What part of the screen a frame draws differently from the one before,
// worked out from the two recorded frames. Every draw call of a list is
// taken with all the state it runs under (program, uniforms, textures,
// buffers, switches) and the pixels it may write. A pixel outside the
// damage is touched, in both frames, by the same draws in the same order,
// so drawing only the damage (each rectangle with all the draws, clipped to
// it) leaves the same picture as drawing everything.
//
// A draw whose only change is a newer version of a scene texture damages
// just where the texture's changed rectangle lands, when the draw says how
// it maps the texture (DrawList::uvMap); otherwise its whole bounds.

#include <functional>
#include <span>
#include <vector>

#include "backend/DrawList.h"

namespace pindora {

class Damage {
 public:
  // Pixels added around every bound, for the rasteriser's rounding.
  static constexpr float kMargin = 2.0f;

  // Brings a scene texture's GPU copy up to date and gives the rectangle of
  // its pixels that changed since the copy was last brought up to date.
  using Uploaded = std::function<Rect(const TexturePtr&)>;

  // The rectangles of a screen of width x height pixels that list draws
  // differently from previous, merged into a few; out is empty when
  // nothing changed. Returns false when the whole screen must be drawn:
  // a frame that draws into textures, or damage over most of the screen.
  static bool between(const DrawList& previous, const DrawList& list, int width, int height,
                      const Uploaded& uploaded, std::vector<Rect>& out);

  // The pixels of a width x height target that points (through toClip)
  // fall in, grown by grow pixels and held to the target; all of it when a
  // point lies behind the eye.
  static Rect project(const Mat4& toClip, std::span<const Vec3> points, int width, int height,
                      float grow);

  // The pixels that a rectangle of texels of a texWidth x texHeight texture
  // lands on, through uvToClip (texture coordinates to clip space), grown by
  // kMargin and held to the target.
  static Rect projectTexels(const Mat4& uvToClip, const Rect& texels, int texWidth, int texHeight,
                            int width, int height);

  // Texture coordinates (u, v, 0, 1) to the vertex coordinates (s, t, 0,
  // 1) that sample them when shown through uvRect (uv = uvRect.xy + st *
  // uvRect.zw); false when uvRect has no area.
  static bool fromUv(Vec4 uvRect, Mat4& out);

  // Merges rectangles until at most limit are left, each pair where that
  // adds little drawing; the area drawn never shrinks.
  static void merge(std::vector<Rect>& rects, size_t limit);

 private:
  struct Parsed;
  static Parsed parse(const DrawList& list, int width, int height);
};

}  // namespace pindora
