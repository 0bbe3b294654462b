#pragma once
// Wipes the whole persistent store when created: every start becomes a first
// start. For test builds; the game's scene does not carry it.

#include "platform/scene.h"

namespace pindora {

class PrefsDeleter : public Component {
 public:
  // Called once when the object is first active.
  void onCreate() override;
};

}  // namespace pindora
