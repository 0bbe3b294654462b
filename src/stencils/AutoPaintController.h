#pragma once
// What the player paints with: the current brush, the single colour of the
// line brushes and the gradient of at most three colours of the roller.

#include <vector>

#include "canvas/Brush.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class CrazyDiamond;
class Roller;

class AutoPaintController : public Component {
 public:
  static constexpr int kMaxGradient = 3;

  Brush actualBrush = Brush::Roller;

 private:
  Colour actualColor_ = Colour::black();

 public:
  // The gradient in the order of picking. ClearGradient replaces the list,
  // so a reader must not keep a reference to it across calls.
  std::vector<Colour> gradientColor;
  std::vector<Ref<Object>> Tool;
  Ref<Object> Clearer;
  Ref<CrazyDiamond> CD;
  Ref<Roller> rll;
  // The palette stands still: the camera rests at its painting pose and the
  // card lies on the sheet. The stencil sequence keeps it; until it is set
  // no swatch or tool takes a press, so a click never lands on a swatch that
  // was moving under the pointer.
  bool Settled = true;

  // Called once before the first frame: roller, black, empty gradient.
  void onStart() override;

  const Colour& actualColor() const { return actualColor_; }
  // Next brush: roller, pencil, pastel, marker, roller again.
  void OnMarkerDown();
  void SetColor(Colour newColor);
  void AddColorInGradient(Colour newColor);
  void RemoveColorFromGradient(Colour rColor);
  void ClearGradient();
  // Hands every gradient colour to the diamond collector.
  void AddGradientInCollector();
  // Whether a press now is a press on what the player saw.
  bool takesPress() const { return Settled; }

 private:
  void MakeColorsGray();
  void ReturnColors();
};

}  // namespace pindora
