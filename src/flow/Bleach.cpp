#include "flow/Bleach.h"

#include <cstdint>

#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(Bleach) {
  t.check([](const Bleach& b, std::vector<std::string>& problems) {
    const SpriteRenderer* r = b.object().get<SpriteRenderer>();
    if (!r || !r->sprite || !r->sprite->texture) {
      problems.push_back("needs a SpriteRenderer with a sprite on its object");
    }
  });
}

void Bleach::onCreate() {
  whiten(*object().get<SpriteRenderer>()->sprite->texture);
}

void Bleach::whiten(Texture& sheet) {
  // Compared as stored steps: 0.5 itself is kept as step 128 (0.502), and a
  // pixel written half transparent must stay as it is.
  const uint8_t half = toByte(0.5f);
  const int channels = sheet.channels();
  uint8_t* p = sheet.data();
  uint8_t* const end = p + sheet.byteSize();
  for (; p != end; p += channels) {
    if (channels == 4 && p[3] <= half) continue;
    for (int c = 0; c < channels; ++c) p[c] = 255;
  }
  sheet.markAllChanged();
  sheet.upload();
}

}  // namespace pindora
