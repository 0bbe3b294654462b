#pragma once
// The end screen's "next" button: starts the following level, or opens the
// level chooser after the last one.

#include "platform/scene.h"

namespace pindora {

class NextLevelButton : public Component {
 public:
  // The index of the last level.
  int GeneralMaxLevel = 0;

  void OnButton();

 private:
  int actualLevel = 0;
};

}  // namespace pindora
