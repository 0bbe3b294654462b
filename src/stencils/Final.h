#pragma once
// The end of a picture: painting stops, the end screen comes up.

#include "platform/scene.h"

namespace pindora {

class Final : public Component {
 public:
  Ref<Object> Konfetti;
  Ref<Object> SaveButton;
  Ref<Object> QuitButton;
  Ref<Object> FinalButtons;
  Ref<Object> Tools;

  // Called once when every stencil is done.
  void ToFinal();
};

}  // namespace pindora
