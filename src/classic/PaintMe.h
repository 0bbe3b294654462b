#pragma once
// The canvas of the classic mode: the stencil canvas's pointer mapping and
// primitives, with an axis-aligned gradient band for the roller. A stencil
// card masks it only while one lies on the picture.

#include <span>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PaintController;

class PaintMe : public Component {
 public:
  static constexpr int kBandRadius = 96;

  Ref<SpriteRenderer> rend;
  SpritePtr spr;
  // Not reset at start: the classic mode paints on what the texture holds.
  TexturePtr tex;
  TexturePtr StencilTexture;
  bool HasAStencil = false;
  IVec2 PreviousPixelCenter{0, 0};
  Ref<PaintController> PC;
  bool DirectionIsChosen = false;
  // True when the roller's first move was mostly vertical: the band then
  // lays its runs along rows.
  bool RollerDirection = false;
  std::vector<Colour> allStColor;

  // Called once before the first frame: takes the sprite and the palette.
  void onStart() override;
  void onPointerPress() override;
  void onPointerDrag() override;
  void onPointerRelease() override;

  // The picture pixel under the pointer now (the world origin's pixel when
  // the ray hits nothing).
  IVec2 GetPixelCenter();

  void DrawCircle(int R, Vec2 center, const Colour& clr, bool St);
  void DrawLine(int Radius, IVec2 StartPoint, IVec2 direction, const Colour& clr, bool St);
  void DrawGradient(int Radius, IVec2 StartPoint, IVec2 direction, std::span<const Colour> clr,
                    bool Horizontal, bool St);

 private:
  // The pixel under the pointer, or false when the ray hits no collider.
  bool pointerPixel(IVec2& out);
  void rollerStep(IVec2 pixel);

  // Set while the stroke has a pixel to start from: a press or drag whose
  // ray missed gives none.
  bool anchored_ = false;
};

}  // namespace pindora
