/*
 * Sets the camera's field of view anew each frame from the rectangle's size, its distance and the
 * screen's aspect.
 */
#include "classic/FitView.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(FitView) {
  t.field("Size", &FitView::Size);
  t.field("Distance", &FitView::Distance);
}

void FitView::onStart() {
  onUpdate();
}

void FitView::onUpdate() {
  auto* cam = object().get<Camera>();
  if (!cam || Distance <= 0) return;
  const float aspect = cam->aspect();
  if (!(aspect > 0)) return;
  // At aspect 1.25 the default 10 x 5.6 needs max(2.8, 4) = 4, so the width decides.
  const float half = std::max(Size.y * 0.5f, Size.x * 0.5f / aspect);
  cam->fieldOfView = 2 * std::atan(half / Distance) * kRad2Deg;
}

}  // namespace pindora
