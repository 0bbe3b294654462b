#pragma once
// Holds the level objects, one per level, and shows the stored current level
// when the scene is created.

#include <vector>

#include "platform/scene.h"

namespace pindora {

class UniversalLevel : public Component {
 public:
  // Called once when the object is first active: shows level "actualLevel".
  void onCreate() override;

  // The level object for a level index, or null for an index that has none.
  Object* levelObject(int index) const;

 private:
  int actualLevel = 0;

 public:
  // In level order; all built inactive.
  std::vector<Ref<Object>> Levels;
};

}  // namespace pindora
