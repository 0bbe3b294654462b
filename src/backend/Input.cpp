/*
 * Drains SDL's event queue once per frame and turns it into the state the scene reads. Key presses
 * and step counts start afresh at each poll, while pointer position, button state and fingers
 * persist between polls. A left button event that would be the second in a frame is stored,
 * reading stops there, and the next poll starts with it.
 */
#include "backend/Input.h"

#include <SDL.h>

#include <algorithm>

#include "backend/Window.h"

namespace pindora {

KeyActions InputPump::poll(Window& window, Scene& scene) {
  KeyActions keys;
  int w = window.drawableWidth(), h = window.drawableHeight();
  float sx = window.pixelScaleX(), sy = window.pixelScaleY();
  auto fromWindow = [&](int x, int y) {
    // With h = 720 and a scale of 1, window row 0 becomes 719 and row 719 becomes 0.
    return Vec2(x * sx, h - 1 - y * sy);  // SDL counts rows from the top
  };
  // The scene sees the button's state once a frame, so it changes at most
  // once a frame: a second change (a click's release within the frame of
  // its press, a quick double click's second press) waits for the next
  // frame, and every event after it with it.
  bool buttonChanged = false;
  int forward = 0, back = 0;
  // False when the rest of the events wait for the next frame.
  auto take = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        keys.quit = true;
        break;
      case SDL_KEYDOWN:
        // A key held down counts once, not at every autorepeat.
        if (e.key.repeat) break;
        keys.pressed = true;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) keys.back = true;
        if (e.key.keysym.sym == SDLK_z && (e.key.keysym.mod & KMOD_CTRL)) keys.undo = true;
        if (e.key.keysym.sym == SDLK_F11) keys.fullscreen = true;
        if (e.key.keysym.sym == SDLK_F12) keys.screenshot = true;
        if (e.key.keysym.sym == SDLK_RIGHT) ++forward;
        if (e.key.keysym.sym == SDLK_LEFT) ++back;
        break;
      case SDL_WINDOWEVENT:
        if (!onShown) break;
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
            e.window.event == SDL_WINDOWEVENT_HIDDEN) {
          onShown(false);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                   e.window.event == SDL_WINDOWEVENT_SHOWN ||
                   e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          onShown(true);
        }
        break;
      case SDL_MOUSEWHEEL: {
        // Flipped wheels report the opposite sign, so it is turned back first; a y of -2 then adds
        // two steps forward.
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y < 0) forward += -y;
        if (y > 0) back += y;
        break;
      }
      case SDL_MOUSEMOTION:
        pointer_ = fromWindow(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (buttonChanged) {
          // For a press and release in one frame, the press is taken now and the release kept
          // here. Position and button stay as the press left them, and later events remain in
          // SDL's queue in order.
          held_ = e;
          return false;
        }
        buttonChanged = true;
        pointer_ = fromWindow(e.button.x, e.button.y);
        down_ = e.type == SDL_MOUSEBUTTONDOWN;
        if (down_) keys.pressed = true;
        break;
      case SDL_FINGERDOWN:
        keys.pressed = true;
        [[fallthrough]];
      case SDL_FINGERMOTION: {
        // SDL gives finger positions as fractions from the top: y = 0.25 at a height of 720
        // becomes 540 from the bottom.
        Vec2 p(e.tfinger.x * w, (1 - e.tfinger.y) * h);
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) {
          // Numbering restarts only when no finger is down. Two fingers get 0 and 1; if the first
          // lifts, a new one gets 2, so an id is never reused while others are still touching.
          if (fingers_.empty()) nextFingerId_ = 0;
          fingers_[e.tfinger.fingerId] = {nextFingerId_++, p};
        } else {
          it->second.position = p;
        }
        break;
      }
      case SDL_FINGERUP:
        fingers_.erase(e.tfinger.fingerId);
        break;
      default:
        break;
    }
    return true;
  };
  bool reading = true;
  if (held_) {
    const SDL_Event e = *held_;
    // Emptied before take(), which may fill it again. buttonChanged is still false here, so the
    // held event is always accepted and counts as this frame's one change.
    held_.reset();
    reading = take(e);
  }
  SDL_Event e;
  while (reading && SDL_PollEvent(&e)) reading = take(e);
  scene.setScreenSize(w, h);
  scene.setPointer(pointer_, down_);
  Input& in = scene.input();
  in.stepsForward = forward;
  in.stepsBack = back;
  // Without fingers, in.touches is left as it was.
  in.hasRealTouches = !fingers_.empty();
  if (in.hasRealTouches) {
    in.touches.clear();
    for (auto& [sdlId, f] : fingers_) in.touches.push_back({f.id, f.position});
    // The map is ordered by SDL's ids, whereas the scene gets touches in order of the small ids
    // given here.
    std::sort(in.touches.begin(), in.touches.end(),
              [](const Touch& a, const Touch& b) { return a.id < b.id; });
  }
  return keys;
}

}  // namespace pindora
