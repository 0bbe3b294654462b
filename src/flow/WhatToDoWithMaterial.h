#pragma once
// Gives its object's renderer a fresh material of a shader, with a new blank
// 512 x 512 texture named after the object.

#include <string>

#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class WhatToDoWithMaterial : public Component {
 public:
  // The shader's name.
  std::string shdr = "Default";

  // Called once before the first frame.
  void onStart() override;

 private:
  Ref<Renderer> rend;
};

}  // namespace pindora
