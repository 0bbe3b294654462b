#pragma once
// Pulls a camera to this marker's pose, then removes the marker.

#include "platform/scene.h"

namespace pindora {

class ComeToMe : public Component {
 public:
  // The camera's object.
  Ref<Object> Cam;

  void onUpdate() override;
};

}  // namespace pindora
