#include "stencils/PicturePulsation.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace pindora {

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
  clrPulse = Picture->getPixels();
  const int w = Picture->width();
  for (size_t i = 0; i < clrPulse.size(); ++i) {
    Colour& c = clrPulse[i];
    // The leftmost columns never pulse, white or not.
    if (static_cast<int>(i % w) <= 20 || c != white) c.a = 0;
  }
  Pulse->setPixels(clrPulse);
  Pulse->upload();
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
