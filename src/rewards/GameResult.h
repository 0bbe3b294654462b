#pragma once
// The end screen's total: counts up by 2 a frame to the money the picture
// earned.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class CrazyDiamond;

class GameResult : public Component {
 public:
  Ref<CrazyDiamond> CD;
  int32_t NumberOnTable = 0;
  int32_t Result = 0;
  Ref<UiText> Table;

  // Called once when the end screen first shows it.
  void onStart() override;
  // Runs until the total is reached.
  void onUpdate() override;
};

}  // namespace pindora
