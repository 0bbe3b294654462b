#pragma once
// The line brushes' cursor: a disc as wide as the brush paints and in its
// colour, following the mouse over the picture, so a child sees where and how
// broad the pencil, pastel or marker will paint before pressing. The roller
// has its own cursor (AutoPen).

#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class AutoPaintController;

class BrushTip : public Component {
 public:
  Ref<AutoPaintController> PC;
  // The coloured disc, a flat cylinder one unit across.
  Ref<MeshRenderer> Disc;
  // A dark ring under the disc, so white paint on white paper still shows.
  Ref<Object> Rim;
  // How far above the picture the disc floats.
  float Lift = 0.06f;

  void onUpdate() override;

 private:
  void show(bool on);
};

}  // namespace pindora
