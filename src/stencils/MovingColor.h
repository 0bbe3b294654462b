#pragma once
// A colour blob flying from a swatch to its landing point at the roller.

#include "platform/scene.h"

namespace pindora {

class AutoPaintController;
class Roller;

class MovingColor : public Component {
 public:
  Ref<Object> Dest;
  Ref<AutoPaintController> APC;
  Ref<Roller> rlr;
  // Gradient colours when the blob was made: picks "Dest1", "Dest2" or "Dest3".
  int32_t Destination = 0;
  float OriginDistance = 0;
  Vec3 OriginScale{1, 1, 1};
  float Speed = 5;

  // Called inside the copy, before the swatch moves the blob next to itself.
  void onCreate() override;
  // Approaches the landing point and shrinks.
  void onUpdate() override;
};

}  // namespace pindora
