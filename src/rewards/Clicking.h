#pragma once
// Press feedback for scene objects with a collider: swells while held and
// clicks; a held stencil card is drawn on top.

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class Clicking : public Component {
 public:
  static constexpr int kHeldOrder = 10;

  Vec3 PrimalScale{1, 1, 1};
  int32_t Order = 0;
  Ref<SpriteRenderer> spr;
  Ref<AudioSource> AS;

  // Called each time it is switched on: takes the scale of the moment.
  void onEnable() override;
  void onPointerPress() override;
  void onPointerRelease() override;
};

}  // namespace pindora
