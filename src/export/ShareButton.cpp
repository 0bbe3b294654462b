/*
 * Turns a press into a shared screenshot over several frames. ShareButtonClick() shows the
 * watermark, switches the camera on and arms a counter; onUpdate() counts and starts the routine,
 * which waits for the end of the frame, copies the pixels out of RT, writes a PNG and hands its
 * path to the share sheet. Each way out of the routine goes through endShot().
 */
#include "export/ShareButton.h"

#include <cstring>

#include "export/Toast.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace pindora {

PINDORA_COMPONENT(ShareButton) {
  t.field("SSCam", &ShareButton::SSCam).required();
  t.field("RT", &ShareButton::RT).required();
  t.field("Watermark", &ShareButton::Watermark).required();
  t.field("Counter", &ShareButton::Counter);
  t.field("Activated", &ShareButton::Activated);
  t.field("Message", &ShareButton::Message);
  t.method("ShareButtonClick", &ShareButton::ShareButtonClick);
}

void ShareButton::onCreate() {
  if (SSCam) SSCam->setEnabled(false);
}

void ShareButton::onUpdate() {
  if (!Activated) return;
  // The press sets Counter to 0, so the second update after it gets here. Activated is cleared
  // first, so one press starts one routine.
  if (++Counter >= 2) {
    Activated = false;
    startRoutine(TakeSSAndShare());
  }
}

void ShareButton::ShareButtonClick() {
  if (Watermark) Watermark->setActive(true);
  if (SSCam) SSCam->setEnabled(true);
  Counter = 0;
  Activated = true;
}

Routine ShareButton::TakeSSAndShare() {
  co_await EndOfFrame{};
  const std::string folder = scene().services().folders.cache;
  const std::string path = folder + "/PhotoScore.png";
  auto fail = [&](const std::string& why) {
    logWarning("picture not shared: " + why);
    if (Message) Message->Show("Could not share the picture");
    endShot();
  };
  if (folder.empty()) {
    fail("there is no cache folder to write PhotoScore.png into");
    co_return;
  }
  if (!SSCam || !RT) {
    fail("ShareButton on '" + object().path() + "' has no screenshot camera or render texture");
    co_return;
  }
  const int w = SSCam->pixelWidth(), h = SSCam->pixelHeight();
  // A larger texture is fine, since only its first w x h pixels are copied; a smaller one would be
  // read past its rows.
  if (RT->width() < w || RT->height() < h) {
    fail("the render texture '" + RT->name() + "' is smaller than the camera's " +
         std::to_string(w) + " x " + std::to_string(h) + " pixels");
    co_return;
  }
  // Both keep rows from the bottom: the rectangle from (0, 0) is the first
  // h rows, each cut to w pixels without alpha.
  Texture shot(w, h, TextureFormat::RGB8);
  const int rc = RT->channels();
  for (int y = 0; y < h; ++y) {
    // The strides differ: with a 1024 wide RGBA texture and w = 800, source rows lie 4096 bytes
    // apart, those of shot 2400.
    const uint8_t* s = RT->data() + static_cast<size_t>(y) * RT->width() * rc;
    uint8_t* d = shot.data() + static_cast<size_t>(y) * w * 3;
    if (rc == 3) {
      std::memcpy(d, s, static_cast<size_t>(w) * 3);
    } else {
      for (int x = 0; x < w; ++x, s += rc, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
  shot.markAllChanged();
  std::string error;
  // A file that lives only until the next share: fast to write beats small.
  if (!ensureFolder(folder, &error) || !savePng(shot, path, &error, {.fast = true})) {
    fail(error);
    co_return;
  }
  // The path is passed on, not the pixels, so the file must be complete by now.
  if (ShareSheet* sheet = scene().services().shareSheet) sheet->share(path, "", "");
  endShot();
}

void ShareButton::endShot() {
  if (Watermark) Watermark->setActive(false);
  if (SSCam) SSCam->setEnabled(false);
}

}  // namespace pindora
