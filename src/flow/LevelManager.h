#pragma once
// An older level switch that follows the key "ActualLevel". Nothing writes
// that key, so in practice it hides every level object of its list.

#include <vector>

#include "platform/scene.h"

namespace pindora {

class LevelManager : public Component {
 public:
  // Called once when the object is first active.
  void onCreate() override;

 private:
  int ActualLevel = 0;

 public:
  std::vector<Ref<Object>> Levels;
};

}  // namespace pindora
