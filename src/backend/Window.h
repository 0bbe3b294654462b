#pragma once
// The SDL window and its OpenGL context.

#include <span>
#include <string>

#include "platform/texture.h"

struct SDL_Window;

namespace pindora {

struct WindowOptions {
  std::string title = "Pindora";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // Multisampled window visuals; the renderer multisamples offscreen
  // instead, once it knows whether the GPU is real. Dropped when the
  // display offers none.
  int samples = 0;
  bool hidden = false;
  // The smallest size the player may make the window, in points.
  int minWidth = 800;
  int minHeight = 560;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window with an OpenGL 3.3 core (or GLES 3.0) context.
  bool open(const WindowOptions& options, std::string* error);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  void toggleFullscreen();
  // Size in drawable pixels (larger than the window size on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // Drawable pixels per window point, for scaling mouse positions.
  float pixelScaleX() const;
  float pixelScaleY() const;
  void swap();
  // Whether the window can show rectangles of its back buffer without a
  // swap (GLX_MESA_copy_sub_buffer): the back buffer then keeps the frame,
  // and a frame that changed a little need not be drawn or sent whole.
  bool canShowPart() const { return copySubBuffer_; }
  // Shows those rectangles (pixels from the lower left) of the back buffer.
  // Unlike swap() it never waits for the display.
  void showPart(std::span<const Rect> rects);
  // Whether the driver took a swap interval: the swap may then wait for the
  // display (a driver may still ignore it).
  bool swapIntervalSet() const { return swapInterval_; }
  // The display's refresh rate in Hz, 0 when it does not say.
  double refreshRate() const;
  // Minimised or hidden: nothing drawn would be seen.
  bool hidden() const;
  bool isGles() const { return gles_; }
  SDL_Window* handle() const { return window_; }

 private:
  void setIcon();
  void findCopySubBuffer();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool fullscreen_ = false;
  bool ownsVideo_ = false;
  bool swapInterval_ = false;
  // The X display and drawable of the GLX context, when it can copy parts.
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  bool copySubBuffer_ = false;
};

}  // namespace pindora
