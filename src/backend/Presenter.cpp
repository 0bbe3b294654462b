#include "backend/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/ui.h"

namespace pindora {

namespace {

double seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Mesa's software rasterisers: every sample is paid for in fill.
bool softwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string r = name ? name : "";
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"}) {
    if (r.find(soft) != std::string::npos) return true;
  }
  return false;
}

int chooseSamples(int asked) {
  if (const char* env = std::getenv("PINDORA_MSAA"); env && *env) {
    char* end = nullptr;
    long n = std::strtol(env, &end, 10);
    if (*end == '\0' && n >= 0 && n <= 16) return static_cast<int>(n);
    logWarning(std::string("PINDORA_MSAA is \"") + env +
               "\", not a number of samples from 0 to 16; ignored");
  }
  if (asked >= 0) return asked;
  return softwareRenderer() ? 0 : 4;
}

}  // namespace

Presenter::~Presenter() {
  if (watching_) SDL_DelEventWatch(&Presenter::watchEvents, this);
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
  int samples = chooseSamples(options.samples);
  if (!renderer_->setSamples(samples)) logInfo("multisampling is not available; drawing without");
  // A software rasteriser pays for copying an offscreen frame to the window
  // about what it pays for drawing a full-window picture, at every frame.
  intoWindow_ = options.drawIntoWindow && renderer_->samples() <= 1 && softwareRenderer() &&
                window_.canShowPart();
  renderer_->setDrawsIntoWindow(intoWindow_);
  if (intoWindow_) logDebug("frames are drawn into the window and shown where they changed");
  // Showing a part never waits for the display: the pacer sleeps instead.
  pacer_ = FramePacer(window_.refreshRate(), window_.swapIntervalSet() && !intoWindow_);
  SDL_AddEventWatch(&Presenter::watchEvents, this);
  watching_ = true;
  if (options.audio) audio_.open();
  return true;
}

// May run on another thread than the loop's, for events pushed from there.
int Presenter::watchEvents(void* self, SDL_Event* e) {
  auto* p = static_cast<Presenter*>(self);
  // SDL queues a sentinel at the end of every poll: it is no news, and
  // counting it would keep a still screen from ever going idle.
  if (e->type == SDL_POLLSENTINEL) return 1;
  p->events_ = true;
  if (e->type == SDL_WINDOWEVENT) {
    switch (e->window.event) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        p->redraw_ = true;
        break;
      default:
        break;
    }
  }
  return 1;
}

// The scene may hold an active object tagged "Back" with a button; Esc
// clicks it, so each screen decides for itself where back leads. Ctrl+Z
// clicks the one tagged "Undo" the same way.
void Presenter::clickTagged(Scene& scene, const char* tag) {
  for (Object* o : scene.findAllWithTag(tag)) {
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

void Presenter::saveScreenshot(Scene& scene, const Texture& image) {
  // The player's own pictures take the same road; failures log themselves.
  savePngToPictures(image, "Screenshot", scene.services());
}

bool Presenter::frame(Scene& scene, float dt, TexturePtr* capture) {
  keys_ = input_.poll(window_, scene);
  const KeyActions& keys = keys_;
  if (keys.fullscreen) window_.toggleFullscreen();
  if (keys.back) clickTagged(scene, "Back");
  if (keys.undo) clickTagged(scene, "Undo");
  if (beforeStep_) beforeStep_(scene);

  scene.step(dt);
  ++stats_.frames;

  drew_ = false;
  const bool wanted = capture || keys.screenshot;
  bool redraw = false;
  if (wanted || !window_.hidden()) {
    int w = window_.drawableWidth(), h = window_.drawableHeight();
    renderer_->record(scene, w, h, next_);
    redraw = redraw_.exchange(false);
    if (wanted || redraw || next_ != shown_) {
      if (intoWindow_ && (w != shownWidth_ || h != shownHeight_)) {
        // The driver sizes the window's buffers anew only at a swap.
        window_.swap();
        shownWidth_ = w;
        shownHeight_ = h;
      }
      renderer_->run(next_, w, h);
      std::swap(shown_, next_);
      drew_ = true;
      if (afterDraw_) afterDraw_(scene);
    }
  }
  if (capture) *capture = readScreen();
  if (keys.screenshot) saveScreenshot(scene, *(capture ? *capture : readScreen()));
  audio_.update(scene);
  if (drew_ && intoWindow_) {
    // A window shown again (exposed, resized) needs all of it.
    const Rect all{0, 0, window_.drawableWidth(), window_.drawableHeight()};
    if (redraw || renderer_->lastRunWhole()) {
      window_.showPart({&all, 1});
    } else {
      window_.showPart(renderer_->lastDamage());
    }
  } else if (drew_) {
    window_.swap();
  }
  if (drew_) {
    // Start-up is timed by this line.
    if (++stats_.swaps == 1) logDebug("the first frame is on screen");
  }

  scene.endFrame();
  return !keys.quit;
}

void Presenter::run(Scene& scene, const std::function<bool()>& afterFrame) {
  double last = seconds();
  double lastStart = last;
  bool idle = false;
  for (;;) {
    if (idle && !input_.holding()) {
      // Nothing on screen changes: sleep until an event comes or the scene
      // is due a step.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(kIdleStep * 1000));
      pacer_.interrupted();
    } else {
      // A frame that did not swap did not wait for the display either.
      double rest = drew_ ? pacer_.sleepBefore(seconds(), lastStart)
                          : std::max(0.0, lastStart + pacer_.period() - seconds());
      if (rest > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        pacer_.interrupted();
      }
    }
    double now = seconds();
    lastStart = now;
    // A stall (a dragged window, a breakpoint) must not fling things.
    float dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
    last = now;
    events_ = false;
    bool running = frame(scene, dt);
    if (drew_) {
      pacer_.swapped(seconds());
    } else {
      pacer_.interrupted();
    }
    if (!running || (afterFrame && !afterFrame())) break;
    idle = !drew_ && !scene.input().pointerDown && !events_;
  }
}

}  // namespace pindora
