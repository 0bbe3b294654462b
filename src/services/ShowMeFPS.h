#pragma once
// Writes the frame rate into the label on its own object.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class ShowMeFPS : public Component {
 public:
  void onStart() override;
  void onUpdate() override;

 private:
  Ref<UiText> fps;
};

}  // namespace pindora
