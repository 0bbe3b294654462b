#include "backend/WindowSystem.h"

#include <SDL.h>

#include <cstdlib>

namespace pindora {

WindowSystem::~WindowSystem() {
  if (started_) SDL_Quit();
}

bool WindowSystem::start(std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the window system: ") + SDL_GetError();
    return false;
  }
  started_ = true;
  // Without a display SDL falls back to drivers that show nothing; only a run
  // that asks for one by name (tests, SDL_VIDEODRIVER=offscreen) gets it.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver.empty()) &&
      !(asked && driver == asked)) {
    error =
        "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or not "
        "reachable)";
    return false;
  }
  return true;
}

}  // namespace pindora
