#pragma once
// Gives a level object the locked look while its level is above "MaxLevel".
// The object must be named "Уровень " followed by its level number.

#include "platform/assets.h"
#include "platform/scene.h"

namespace pindora {

class AvaliableLevel : public Component {
 public:
  int MaxLevel = 0;
  int thisLevel = 0;
  MaterialPtr NotAvaliable;
  // The mesh that takes the locked look.
  Ref<Object> Pic;

  // Called once before the first frame.
  void onStart() override;
};

}  // namespace pindora
