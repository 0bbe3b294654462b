/*
 * Builds a material and texture for each component at start, so objects handled this way do not
 * paint into a shared one.
 */
#include "flow/WhatToDoWithMaterial.h"

#include <memory>

#include "platform/assets.h"
#include "platform/registry.h"
#include "platform/texture.h"

namespace pindora {

PINDORA_COMPONENT(WhatToDoWithMaterial) {
  t.field("shdr", &WhatToDoWithMaterial::shdr);
  // onStart uses the renderer without a test, so an object lacking one is reported as a problem
  // here.
  t.check([](const WhatToDoWithMaterial& w, std::vector<std::string>& problems) {
    if (!w.object().get<Renderer>()) problems.push_back("needs a renderer on its object");
  });
}

void WhatToDoWithMaterial::onStart() {
  rend = object().get<Renderer>();
  auto material = std::make_shared<Material>();
  material->name = object().name();
  material->shader = shdr;
  auto texture = std::make_shared<Texture>(512, 512);
  texture->setName(object().name());
  material->setMainTexture(std::move(texture));
  rend->material = std::move(material);
}

}  // namespace pindora
