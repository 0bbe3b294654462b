#pragma once
// The roller's own surface: a 512 x 1 strip showing the current gradient,
// swept in when a colour blob lands.

#include <memory>
#include <vector>

#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintController;

class Roller : public Component {
 public:
  static constexpr int kWidth = 512;

  TexturePtr tex;
  MaterialPtr mat;
  // Sweep progress: x 256 gives the pixel steps drawn so far.
  float Timer = 0;
  float ColoringSpeed = 1;
  Ref<AutoPaintController> APC;
  // Always three entries: the picked colours in order, then white.
  std::vector<Colour> gColor;
  Colour white = Colour::white();

  // Called once before the first frame.
  void onStart() override;
  // Advances the sweep of the newest colour.
  void onUpdate() override;

  // Turns the strip white; the sweep timer is left alone.
  void ClearGradient();
  // Completes the running sweep, takes the palette's gradient and starts
  // sweeping it in.
  void UpdateGradient();

 private:
  void fullDraw();

  // How far the running sweep has drawn, and for which colours, timer and
  // strip: a step once drawn keeps its colour until the sweep starts over,
  // so each frame draws only its new steps. The strip is held weakly, so one
  // made where a freed one lived is drawn from the start.
  int swept_ = 0;
  std::vector<Colour> sweptColours_;
  float sweptTimer_ = 0;
  std::weak_ptr<const Texture> sweptTex_;
};

}  // namespace pindora
