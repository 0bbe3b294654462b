#include "flow/TapToStart.h"

#include "canvas/AutoPaintMe.h"
#include "canvas/AutoPen.h"
#include "platform/registry.h"
#include "stencils/StencilManager.h"

namespace pindora {

PINDORA_COMPONENT(TapToStart) {
  t.needsTag("AddColor");
  t.needsTag("Drawing");
  t.single();
  t.field("MainMenuCanvas", &TapToStart::MainMenuCanvas).required();
  t.field("GamePlayCanvas", &TapToStart::GamePlayCanvas).required();
  t.field("ColorAdder", &TapToStart::ColorAdder);
  t.method("Tap", &TapToStart::Tap);
}

void TapToStart::onCreate() {
  GamePlayCanvas->setActive(false);
  MainMenuCanvas->setActive(true);
  ColorAdder = scene().findWithTag("AddColor");
  ColorAdder->setActive(false);
}

void TapToStart::Tap() {
  ColorAdder->setActive(true);
  MainMenuCanvas->setActive(false);
  GamePlayCanvas->setActive(true);
  Object* drawing = scene().findWithTag("Drawing");
  drawing->get<AutoPaintMe>()->setEnabled(true);
  drawing->get<AutoPen>()->setEnabled(true);
  drawing->get<StencilManager>()->setEnabled(true);
}

}  // namespace pindora
