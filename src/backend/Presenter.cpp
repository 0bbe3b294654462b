#include "backend/Presenter.h"

#include <SDL.h>

#include <ctime>
#include <filesystem>

#include "platform/folders.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/ui.h"

namespace pindora {

Presenter::~Presenter() {
  // GL objects go while the context still exists.
  renderer_.reset();
  window_.close();
}

bool Presenter::open(const PresenterOptions& options, std::string* error) {
  options_ = options;
  if (!window_.open(options.window, error)) return false;
  renderer_ = std::make_unique<GlRenderer>();
  std::string why;
  if (!renderer_->init(window_.isGles(), &why)) {
    if (error) *error = "the renderer does not start: " + why;
    return false;
  }
  if (options.audio) audio_.open();
  return true;
}

// The scene may hold an active object tagged "Back" with a button; Esc
// clicks it, so each screen decides for itself where back leads.
void Presenter::back(Scene& scene) {
  for (Object* o : scene.findAllWithTag("Back")) {
    if (auto* b = o->get<UiButton>(); b && b->isActiveAndEnabled() && b->interactable) {
      b->click();
      return;
    }
  }
}

TexturePtr Presenter::readScreen() {
  int w = window_.drawableWidth(), h = window_.drawableHeight();
  auto t = std::make_shared<Texture>(w, h, TextureFormat::RGBA8);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  // GL reads rows from the bottom, as textures keep them.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, t->data());
  uint8_t* p = t->data();
  for (size_t i = 3; i < t->byteSize(); i += 4) p[i] = 255;
  return t;
}

void Presenter::saveScreenshot(const Texture& image) {
  namespace fs = std::filesystem;
  std::string folder = picturesFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string path = (fs::path(folder) / ("Pindora-" + std::string(stamp) + ".png")).string();
  std::string why;
  if (savePng(image, path, &why)) {
    logInfo("screenshot saved to " + path);
  } else {
    logWarning("screenshot not saved to " + path + ": " + why);
  }
}

bool Presenter::frame(Scene& scene, float dt, TexturePtr* capture) {
  keys_ = input_.poll(window_, scene);
  const KeyActions& keys = keys_;
  if (keys.fullscreen) window_.toggleFullscreen();
  if (keys.back) back(scene);
  if (beforeStep_) beforeStep_(scene);

  scene.step(dt);

  int w = window_.drawableWidth(), h = window_.drawableHeight();
  renderer_->draw(scene, w, h);
  if (capture) *capture = readScreen();
  if (keys.screenshot) saveScreenshot(*(capture ? *capture : readScreen()));
  audio_.update(scene);
  window_.swap();

  scene.endFrame();
  return !keys.quit;
}

}  // namespace pindora
