// pindora: the game in a desktop window.

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "app/StoreLock.h"
#include "backend/DesktopServices.h"
#include "backend/DeviceHaptics.h"
#include "backend/Options.h"
#include "backend/Presenter.h"
#include "platform/assets.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/store.h"

using namespace pindora;

// A run on a store in memory (a scripted one) keeps no events.
static DesktopServicesOptions desktopServicesOptions(const std::string& store,
                                                     const GameOptions& opts) {
  DesktopServicesOptions o;
  o.dataFolder = store.empty() ? "" : dataFolderOf(store);
  std::string icon = Assets(Assets::defaultRoots()).resolve("scene/images/justicon.png");
  if (!icon.empty()) o.iconFolder = std::filesystem::path(icon).parent_path().string();
  o.ads = opts.ads;
  o.showFps = opts.fps;
  return o;
}

int main(int argc, char** argv) {
  GameOptions opts;
  std::string error;
  if (!parseGameArgs(std::vector<std::string>(argv + 1, argv + argc), opts, error)) {
    std::cerr << "pindora: " << error << "\n";
    return 2;
  }
  if (opts.help) {
    std::cout << kGameUsage;
    return 0;
  }
  if (opts.version) {
    std::cout << "pindora " << PINDORA_VERSION << "\n";
    return 0;
  }

  if (opts.stats) {
    printEventSummary(dataFolderOf(opts.store.empty() ? defaultStorePath() : opts.store),
                      std::cout);
    return 0;
  }

  // Scripted runs step by a fixed time so their screenshots repeat.
  const bool scripted = opts.frames > 0;
  RunnerOptions ro;
  ro.scene = opts.scene;
  ro.store = opts.store.empty() && !scripted ? defaultStorePath() : opts.store;
  ro.seed = opts.seed;
  ro.width = opts.width;
  ro.height = opts.height;
  ro.program = "pindora";

  // Before any window: a second game on the same store says so and stops,
  // rather than overwrite the first one's progress.
  StoreLock lock;
  if (!ro.store.empty() && !lock.acquire(ro.store, error)) {
    std::cerr << "pindora: " << error << "\n";
    return 1;
  }

  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "pindora: cannot start the window system: " << SDL_GetError() << "\n";
    return 2;
  }
  // Quits SDL on every way out, after the presenter and its GL context are gone.
  struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
  } sdl;
  // Without a display SDL falls back to drivers that show nothing; only a run
  // that asks for one by name (tests, SDL_VIDEODRIVER=offscreen) gets it.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver.empty()) &&
      !(asked && driver == asked)) {
    std::cerr << "pindora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not"
                 " set or not reachable)\n";
    return 2;
  }
  int code = 0;
  PresenterOptions po;
  po.window.width = opts.width;
  po.window.height = opts.height;
  po.window.fullscreen = opts.fullscreen;
  po.window.vsync = !scripted;
  Presenter presenter;
  if (!presenter.open(po, &error)) {
    std::cerr << "pindora: " << error << "\n";
    return 2;
  }
  ro.width = presenter.window().drawableWidth();
  ro.height = presenter.window().drawableHeight();
  DesktopServices desktop(desktopServicesOptions(ro.store, opts));
  presenter.input().onShown = [&desktop](bool shown) { desktop.windowShown(shown); };
  Runner runner(ro);
  runner.adoptLock(std::move(lock));
  DeviceHaptics haptics;
  runner.services().services.haptics = &haptics;
  desktop.install(runner.services().services);
  if (!runner.start(std::cerr)) return 2;
  Scene& scene = runner.scene();
  AutoplayLoop bot(runner);
  if (opts.autoplay) {
    // Any key or click of the player's ends the show and gives the game back.
    presenter.setBeforeStep([&bot, &presenter](Scene& s) {
      if (presenter.keys().pressed) bot.stop();
      bot.drive(s);
    });
  }
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int n = 1;; ++n) {
    float dt = ro.dt;
    if (!scripted) {
      Uint64 now = SDL_GetPerformanceCounter();
      // A stall (a dragged window, a breakpoint) must not fling things.
      dt = static_cast<float>(std::clamp((now - last) / freq, 0.0, 0.1));
      last = now;
    }
    bool finalFrame = scripted && n >= opts.frames;
    TexturePtr shot;
    bool running =
        presenter.frame(scene, dt, finalFrame && !opts.screenshot.empty() ? &shot : nullptr);
    if (shot) {
      std::string why;
      if (!savePng(*shot, opts.screenshot, &why)) {
        std::cerr << "pindora: cannot write the screenshot " << opts.screenshot << ": " << why
                  << "\n";
        code = 1;
      }
    }
    desktop.frame(scene);
    if (!running || scene.quitRequested() || finalFrame) break;
  }
  if (!runner.finish(std::cerr) && code == 0) code = Runner::kNotSaved;
  return code;
}
