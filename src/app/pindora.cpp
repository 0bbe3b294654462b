// pindora: the game in a desktop window.

#include <filesystem>
#include <iostream>
#include <memory>

#include "app/Autoplay.h"
#include "app/GameOptions.h"
#include "app/Runner.h"
#include "app/StoreLock.h"
#include "backend/DesktopServices.h"
#include "backend/DeviceHaptics.h"
#include "backend/Presenter.h"
#include "backend/WindowSystem.h"
#include "platform/assets.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/store.h"
#include "platform/version.h"

using namespace pindora;

namespace {

// A run on a store in memory (a scripted one) keeps no events.
DesktopServicesOptions desktopServicesOptions(const std::string& store, const GameOptions& opts) {
  DesktopServicesOptions o;
  o.dataFolder = store.empty() ? "" : dataFolderOf(store);
  std::string icon = Assets(Assets::defaultRoots()).resolve("scene/images/justicon.png");
  if (!icon.empty()) o.iconFolder = std::filesystem::path(icon).parent_path().string();
  o.ads = opts.ads;
  o.showFps = opts.fps;
  return o;
}

// One game in a window. Members are declared in the order they are set up,
// so they go in reverse: the scene before the window, the window before the
// window system.
class Game {
 public:
  explicit Game(const GameOptions& opts) : opts_(opts), scripted_(opts.frames > 0) {}

  // The exit status, 0 when the game can run.
  int setUp();
  int loop();
  // Saves what is left; the status to exit with after a loop that ended with code.
  int shutDown(int code);

 private:
  const GameOptions& opts_;
  // Scripted runs step by a fixed time so their screenshots repeat.
  const bool scripted_;
  RunnerOptions ro_;
  StoreLock lock_;
  WindowSystem windows_;
  Presenter presenter_;
  std::unique_ptr<DesktopServices> desktop_;
  std::unique_ptr<DeviceHaptics> haptics_;
  std::unique_ptr<Runner> runner_;
  std::unique_ptr<AutoplayLoop> bot_;
};

int Game::setUp() {
  ro_.scene = opts_.scene;
  ro_.store = opts_.store.empty() && !scripted_ ? defaultStorePath() : opts_.store;
  ro_.seed = opts_.seed;
  ro_.width = opts_.width;
  ro_.height = opts_.height;
  ro_.program = "pindora";

  std::string error;
  // Before any window: a second game on the same store says so and stops,
  // rather than overwrite the first one's progress.
  if (!ro_.store.empty() && !lock_.acquire(ro_.store, error)) {
    std::cerr << "pindora: " << error << "\n";
    return 1;
  }
  if (!windows_.start(error)) {
    std::cerr << "pindora: " << error << "\n";
    return 2;
  }
  PresenterOptions po;
  po.window.width = opts_.width;
  po.window.height = opts_.height;
  po.window.fullscreen = opts_.fullscreen;
  po.window.vsync = !scripted_;
  if (!presenter_.open(po, &error)) {
    std::cerr << "pindora: " << error << "\n";
    return 2;
  }
  ro_.width = presenter_.window().drawableWidth();
  ro_.height = presenter_.window().drawableHeight();
  desktop_ = std::make_unique<DesktopServices>(desktopServicesOptions(ro_.store, opts_));
  presenter_.input().onShown = [this](bool shown) { desktop_->windowShown(shown); };
  runner_ = std::make_unique<Runner>(ro_);
  runner_->adoptLock(std::move(lock_));
  haptics_ = std::make_unique<DeviceHaptics>();
  runner_->services().services.haptics = haptics_.get();
  desktop_->install(runner_->services().services);
  if (!runner_->start(std::cerr)) return 2;
  if (opts_.autoplay) {
    bot_ = std::make_unique<AutoplayLoop>(*runner_);
    // Any key or click of the player's ends the show and gives the game back.
    presenter_.setBeforeStep([this](Scene& s) {
      if (presenter_.keys().pressed) bot_->stop();
      bot_->drive(s);
    });
  }
  return 0;
}

int Game::loop() {
  Scene& scene = runner_->scene();
  if (!scripted_) {
    // Paced to the display while anything moves, waiting for events while
    // nothing does; the play time counts either way.
    presenter_.run(scene, [&] {
      desktop_->frame(scene);
      return !scene.quitRequested();
    });
    return 0;
  }
  int code = 0;
  for (int n = 1;; ++n) {
    const bool finalFrame = n >= opts_.frames;
    TexturePtr shot;
    const bool wantShot = finalFrame && !opts_.screenshot.empty();
    const bool running = presenter_.frame(scene, ro_.dt, wantShot ? &shot : nullptr);
    if (shot) {
      std::string why;
      if (!savePng(*shot, opts_.screenshot, &why)) {
        std::cerr << "pindora: cannot write the screenshot " << opts_.screenshot << ": " << why
                  << "\n";
        code = 1;
      }
    }
    desktop_->frame(scene);
    if (!running || scene.quitRequested() || finalFrame) return code;
  }
}

int Game::shutDown(int code) {
  if (runner_ && !runner_->finish(std::cerr) && code == 0) code = Runner::kNotSaved;
  return code;
}

}  // namespace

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
    std::cout << "pindora " << kVersion << "\n";
    return 0;
  }
  if (opts.stats) {
    printEventSummary(dataFolderOf(opts.store.empty() ? defaultStorePath() : opts.store),
                      std::cout);
    return 0;
  }
  Game game(opts);
  int code = game.setUp();
  if (code == 0) code = game.loop();
  return game.shutDown(code);
}
