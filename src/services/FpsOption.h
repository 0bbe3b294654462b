#pragma once
// Keeps its object (the frame-rate label) only in a run asked to show the
// frame rate.

#include "platform/scene.h"

namespace pindora {

class FpsOption : public Component {
 public:
  void onCreate() override;
};

}  // namespace pindora
