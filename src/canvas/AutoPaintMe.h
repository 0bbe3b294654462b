#pragma once
// The canvas of the stencil painting mode: the picture texture, the current
// stencil mask, the pointer-to-pixel mapping, the count of pixels still to
// colour, the stroke primitives and the press / drag / release of a stroke.

#include <span>
#include <vector>

#include "canvas/Strokes.h"
#include "canvas/TimeLapse.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintController;
class StencilManager;
class PicturePulsation;
class AutoPen;

class AutoPaintMe : public Component {
 public:
  // The rectangle of the picture in which open white pixels are counted.
  static constexpr Rect kPaintArea{23, 0, 489, 384};
  static constexpr int kRibbonRadius = 96;
  static constexpr int kGradientLength = 192;

  Ref<SpriteRenderer> rend;
  SpritePtr spr;
  TexturePtr tex;
  TexturePtr StencilTexture;
  TexturePtr WhiteTexture;
  bool HasAStencil = false;
  IVec2 PreviousPixelCenter;
  Ref<AutoPaintController> APC;
  bool DirectionIsChosen = false;
  bool RollerDirection = false;
  std::vector<Colour> allStColor;
  Ref<StencilManager> SM;
  IVec2 PixelCenter;
  Ref<Object> StaticRoller;
  Ref<PicturePulsation> PP;
  int DirectionControl = 2;
  bool DirsFull = false;
  std::vector<Vec2> Dirs;
  Vec2 previousDir{0, 0};
  std::vector<Colour> grClr;
  Vec2 actualDir{0, 0};
  int RSide = -1;
  Ref<AutoPen> AP;
  std::vector<Colour> gradient;

  // Every stroke of the picture, for the end screen's replay.
  TimeLapse timeLapse;

  // Called once with the scene: takes the sprite and starts from the blank sheet.
  void onCreate() override;
  // Called when the pointer goes down on the picture's collider.
  void onPointerPress() override;
  // Called every frame the pointer stays down after that press.
  void onPointerDrag() override;
  // Called when the pointer comes up after that press.
  void onPointerRelease() override;

  // The picture pixel under the pointer now (the world origin's pixel when
  // the ray hits nothing).
  IVec2 GetPixelCenter();
  // Open, still pure white pixels of the Paint area.
  int GetWhiteSpace();

  void DrawCircle(int R, Vec2 center, const Colour& clr, bool St);
  void DrawLine(int Radius, IVec2 StartPoint, IVec2 direction, const Colour& clr, bool St);
  static std::vector<Colour> GetGradient(std::span<const Colour> clr, int Length);
  static Colour GetColor(std::span<const Colour> gradient, float t);
  void DrawGradient(int Radius, IVec2 StartPoint, IVec2 direction, std::span<const Colour> clr,
                    bool Horizontal, bool St);
  void DrawRainbow(IVec2 StartPoint, IVec2 EndPoint, Vec2 Dir, int Radius,
                   std::span<const Colour> clr);
  void DrawButterfly(IVec2 position, Vec2 StartDir, Vec2 EndDir, int Radius,
                     std::span<const Colour> clr);

 private:
  // The pixel under the pointer, or false when the ray hits no collider.
  bool pointerPixel(IVec2& out);
  void rollerStep();
  strokes::Target target();

  // Set while the stroke has a pixel to start from: a press or drag whose
  // ray missed gives none.
  bool anchored_ = false;
};

}  // namespace pindora
