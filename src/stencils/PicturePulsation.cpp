#include "stencils/PicturePulsation.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/registry.h"

namespace pindora {

namespace {
// The leftmost columns never pulse, white or not; this is the first that may.
constexpr int kFirstPulsing = 21;
}  // namespace

PINDORA_COMPONENT(PicturePulsation) {
  t.field("Timer", &PicturePulsation::Timer);
  t.field("PulsationSpeed", &PicturePulsation::PulsationSpeed);
  t.field("PulsationIsActive", &PicturePulsation::PulsationIsActive);
  t.field("SR", &PicturePulsation::SR);
  t.field("Pulse", &PicturePulsation::Pulse);
  t.field("Picture", &PicturePulsation::Picture).required();
  t.field("clrPulse", &PicturePulsation::clrPulse);
  t.field("white", &PicturePulsation::white);
  t.method("PulseUpdate", &PicturePulsation::PulseUpdate);
  t.method("ActivatePulsation", &PicturePulsation::ActivatePulsation);
  t.method("DesactivatePulsation", &PicturePulsation::DesactivatePulsation);
}

void PicturePulsation::onCreate() {
  PulsationIsActive = false;
  SR = get<SpriteRenderer>();
  Pulse = SR->sprite->texture;
  setAlpha(0);
  PulseUpdate();
}

void PicturePulsation::onUpdate() {
  if (!PulsationIsActive) return;
  Timer += scene().deltaTime() * PulsationSpeed;
  if (Timer < 1) {
    if (Timer > 0) setAlpha(Timer);
  } else if (Timer < 2) {
    setAlpha(2 - Timer);
  } else {
    // The next pulse follows at once, without the silent period.
    Timer = 0;
    setAlpha(0);
  }
}

void PicturePulsation::PulseUpdate() {
  if (Pulse->width() != Picture->width() || Pulse->height() != Picture->height()) {
    logError("PicturePulsation on '" + object().path() + "': overlay texture '" + Pulse->name() +
             "' is not the size of the picture '" + Picture->name() + "'");
    return;
  }
  Rect r = Picture->takeWrittenRect(watch_);
  if (!sameTexture(mirroredPicture_, Picture) || !sameTexture(mirroredPulse_, Pulse)) {
    r = {0, 0, Picture->width(), Picture->height()};
    mirroredPicture_ = Picture;
    mirroredPulse_ = Pulse;
  }
  if (r.empty()) return;
  copyWhite(r);
  Pulse->markChanged(r);
  Pulse->upload();
}

// White is all four bytes 255: one step below differs by 1/255 in a channel,
// far more than the colour equality allows.
void PicturePulsation::copyWhite(const Rect& r) {
  const Texture& pic = *Picture;
  const int pc = pic.channels(), oc = Pulse->channels(), w = pic.width();
  const uint8_t* src = pic.data();
  uint8_t* dst = Pulse->data();
  if (pc == 4 && oc == 4) {
    // A word a pixel, in runs of eight the compiler can vectorise: this
    // runs at every stroke end over all the stroke changed.
    auto mirror = [](uint32_t p, bool pulses) {
      return pulses && p == 0xFFFFFFFFu ? p : p & ~kRgbaAlphaBits;
    };
    const int end = r.x + r.width;
    const int edge = std::clamp(kFirstPulsing, r.x, end);
    for (int y = r.y; y < r.y + r.height; ++y) {
      const size_t row = static_cast<size_t>(y) * w * 4;
      const uint8_t* s = src + row;
      uint8_t* d = dst + row;
      auto one = [&](int x) {
        uint32_t p;
        std::memcpy(&p, s + 4 * x, 4);
        p = mirror(p, x >= edge);
        std::memcpy(d + 4 * x, &p, 4);
      };
      int x = r.x;
      for (; x < edge; ++x) one(x);
      for (; x + 8 <= end; x += 8) {
        uint32_t p[8];
        std::memcpy(p, s + 4 * x, sizeof p);
        for (uint32_t& q : p) q = mirror(q, true);
        std::memcpy(d + 4 * x, p, sizeof p);
      }
      for (; x < end; ++x) one(x);
    }
    return;
  }
  for (int y = r.y; y < r.y + r.height; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    const uint8_t* s = src + (row + r.x) * pc;
    uint8_t* d = dst + (row + r.x) * oc;
    for (int x = r.x; x < r.x + r.width; ++x, s += pc, d += oc) {
      const bool white = s[0] == 255 && s[1] == 255 && s[2] == 255 && (pc == 3 || s[3] == 255);
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      if (oc == 4) d[3] = x >= kFirstPulsing && white ? 255 : 0;
    }
  }
}

void PicturePulsation::ActivatePulsation() {
  PulsationIsActive = true;
  setAlpha(0);
  // Starts one silent period before the first pulse.
  Timer = -1;
}

void PicturePulsation::DesactivatePulsation() {
  PulsationIsActive = false;
  setAlpha(0);
}

void PicturePulsation::setAlpha(float a) {
  SR->colour.a = a;
}

}  // namespace pindora
