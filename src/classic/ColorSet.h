#pragma once
// A colour set that only moves: in while the colour choice is open, home
// otherwise, switching itself off on arrival there.

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PaintController;

class ColorSet : public Component {
 public:
  Vec3 StartPoint{0, 0, 0};
  // Its position is that of the open set.
  Ref<Object> SecondPoint;
  Ref<PaintController> PC;
  float MovingSpeed = 8;

  // Called once before the first frame: records where the set waits.
  void onStart() override;
  void onUpdate() override;

  // Hands the colour to the palette.
  void SetColor(Colour newColor);
};

}  // namespace pindora
