#pragma once
// SDL events into the scene's input: the mouse is the pointer (and, with
// touch emulation, touch 0), fingers are touches, the drawable size is the
// screen size. Positions are drawable pixels with the origin lower left.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/scene.h"

namespace pindora {

class Window;

// Keys the game loop acts on itself.
struct KeyActions {
  bool quit = false;
  bool back = false;        // Esc
  bool undo = false;        // Ctrl+Z
  bool fullscreen = false;  // F11
  bool screenshot = false;  // F12
  // The player pressed a key, a mouse button or a finger this frame.
  bool pressed = false;
};

class InputPump {
 public:
  // Reads every pending event and reports this frame's state to scene.
  KeyActions poll(Window& window, Scene& scene);
  // Told when the window is minimised or hidden (false) and shown again.
  std::function<void(bool shown)> onShown;
  // An event is held for the next frame, which must not wait for new ones.
  bool holding() const { return held_.has_value(); }

 private:
  Vec2 pointer_{0, 0};
  bool down_ = false;
  // A second change of the button within one frame, for the next frame.
  std::optional<SDL_Event> held_;
  struct Finger {
    int id;
    Vec2 position;
  };
  std::map<int64_t, Finger> fingers_;
  int nextFingerId_ = 0;
};

}  // namespace pindora
