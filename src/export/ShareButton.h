#pragma once
// Shares an image of the finished picture: a press shows the watermark and
// switches the screenshot camera on; two updates later, once a frame with the
// watermark has been drawn, the camera's image goes as "PhotoScore.png" in the
// cache folder to the share sheet, and the watermark and camera go off again.

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class Toast;

class ShareButton : public Component {
 public:
  Ref<Camera> SSCam;
  // The camera's target texture, filled by the backend while it draws.
  TexturePtr RT;
  Ref<Object> Watermark;
  int Counter = 0;
  bool Activated = false;
  // Says on screen that the picture could not be shared; may be left out.
  Ref<Toast> Message;

  // Keeps the camera off: a render-texture camera redraws every frame it is on.
  void onCreate() override;
  void onUpdate() override;

  void ShareButtonClick();

 private:
  Routine TakeSSAndShare();
  // The shot is over, shared or not.
  void endShot();
};

}  // namespace pindora
