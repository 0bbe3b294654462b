#include "rewards/DiamondMoving.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/services.h"
#include "platform/store.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/UiPlacement.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(DiamondMoving) {
  t.needsTag("MainDiamond");
  t.needsTag("GamePlayCanvas");
  t.field("MainDiamond", &DiamondMoving::MainDiamond);
  t.field("Timer", &DiamondMoving::Timer);
}

void DiamondMoving::onStart() {
  Scene& s = scene();
  MainDiamond = s.findWithTag("MainDiamond");
  Timer = 1;
  setParentKeepingPlace(object(), s.findWithTag("GamePlayCanvas"));
}

void DiamondMoving::onUpdate() {
  Scene& s = scene();
  const float dt = s.deltaTime();
  if (Timer >= 0) {
    Timer -= dt;
    return;
  }
  if (Timer + dt > 0) {
    // The wait ran out last frame: the flight starts now.
    Timer -= dt;
    Haptics* haptics = s.services().haptics;
    if (s.store().getInt(keys::kSound) == 1 && haptics) haptics->emphasis(0.25f, 0.25f);
  }
  Object& o = object();
  const Vec3 target = placeOf(*MainDiamond);
  // At long frames the step would pass the target and swing ever wider: it
  // closes at most the whole distance, so the diamond lands at any frame time.
  const float k = std::min(20 * dt, 1.0f);
  const Vec3 here = placeOf(o) + k * (target - placeOf(o));
  setPlace(o, here);
  if (glm::distance(here, target) < 2 * dt || k == 1.0f) {
    s.store().addInt(keys::kMoney, CrazyDiamond::kValue, 0);
    o.destroy();
  }
}

}  // namespace pindora
