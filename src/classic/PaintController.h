#pragma once
// The classic mode's palette: the state of the tool panel, the brush, the
// single colour of the line brushes and the roller's gradient, which has no
// limit of length.

#include <vector>

#include "canvas/Brush.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PaintController : public Component {
 public:
  // What the tool panel shows.
  enum Panel { Closed = 0, ToolChoice = 1, ColourChoice = 2 };

 private:
  int Interface_ = Closed;

 public:
  Brush actualBrush = Brush::Pencil;

 private:
  Colour actualColor_ = Colour::black();

 public:
  // In the order the colours were added; the same colour may come twice.
  std::vector<Colour> gradientColor;
  Ref<Object> PencilSet;
  Ref<Object> PastelSet;
  Ref<Object> MarkerSet;
  Ref<Object> RollerSet;

  // Called once before the first frame: closed panel, pencil, black, no gradient.
  void onStart() override;

  int Interface() const { return Interface_; }
  const Colour& actualColor() const { return actualColor_; }

  // A press on a tool: opens the tool choice, or picks the brush from it.
  void OnMarkerDown(Brush brush);
  // Picks the colour of the line brushes and closes the panel.
  void SetColor(Colour newColor);
  void AddColorInGradient(Colour newColor);
  // Closes the panel.
  void ReturnToStart();
};

}  // namespace pindora
