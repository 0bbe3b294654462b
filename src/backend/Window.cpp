/*
 * Opens one SDL window with an OpenGL context and shows its frames, whole through swap() or in
 * rectangles through showPart(). open() tries combinations of GL flavour and multisampling until
 * one gives both a window and a context, then sets the swap interval and looks for the partial
 * copy. close() releases what was made and clears the handles, so the destructor may run it again
 * after an explicit call. The size, swap and state methods pass window_ straight to SDL and count
 * on open() having succeeded.
 */
#include "backend/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/gl.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif

#include <cstdlib>
#include <vector>

#include "backend/WindowIcon.h"
#include "platform/log.h"

namespace pindora {

Window::~Window() {
  close();
}

// Makes one attempt and leaves no window behind when it fails. On success the new context is also
// current on the calling thread.
static SDL_Window* tryCreate(const WindowOptions& o, int samples, bool gles, void** context) {
  // SDL reads these attributes when it creates the window and context, so they come first. The
  // reset drops what an earlier attempt asked for.
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   o.width, o.height, flags);
  if (!w) return nullptr;
  *context = SDL_GL_CreateContext(w);
  if (!*context) {
    SDL_DestroyWindow(w);
    return nullptr;
  }
  return w;
}

bool Window::open(const WindowOptions& o, std::string* error) {
  // Video started here is also stopped by close(), even if no window could be opened. If it was
  // already running, it is left alone.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    ownsVideo_ = true;
  }
  // Desktop GL first; GLES where that is all there is (PINDORA_GL=es asks
  // for it, to try the shaders as a phone would take them). Multisampling is
  // a nicety, so a display without multisampled visuals still gets a window.
  const char* want = std::getenv("PINDORA_GL");
  // Only the exact value "es" has an effect; with others the usual order holds.
  bool onlyGles = want && std::string(want) == "es";
  for (bool gles : {false, true}) {
    if (onlyGles && !gles) continue;
    // With 4 samples the order is GL with 4, GL with 0, GLES with 4, GLES with 0. With 0 asked
    // for, the break below avoids trying the same thing twice.
    for (int samples : {o.samples, 0}) {
      window_ = tryCreate(o, samples, gles, &context_);
      if (window_) {
        gles_ = gles;
        break;
      }
      if (samples == 0) break;
    }
    if (window_) break;
  }
  if (!window_) {
    if (error) *error = std::string("cannot open an OpenGL window: ") + SDL_GetError();
    return false;
  }
  fullscreen_ = o.fullscreen;
  // Below this the play screen has no room for the picture and the palette
  // side by side.
  SDL_SetWindowMinimumSize(window_, o.minWidth, o.minHeight);
  setIcon();
  if (o.vsync) {
    // -1 asks for adaptive sync, which shows a late frame at once instead of waiting for the next
    // refresh. Where the driver refuses, plain sync is tried.
    swapInterval_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  logDebug("OpenGL: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // Has to come after the context is made, as it looks at the current GLX context.
  findCopySubBuffer();
  return true;
}

void Window::findCopySubBuffer() {
  copySubBuffer_ = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL needs the version filled in before the call, to know the layout of the structure it is
  // given.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // A context made through EGL has no GLX drawable to copy from.
  if (!display || !epoxy_has_glx(display) || !glXGetCurrentContext()) return;
  if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")) return;
  display_ = display;
  drawable_ = glXGetCurrentDrawable();
  // Without a drawable there is nothing to copy from, so partial showing stays off.
  copySubBuffer_ = drawable_ != 0;
#endif
}

void Window::showPart(std::span<const Rect> rects) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Without the extension nothing is shown at all, so callers ask canShowPart() first and
  // otherwise use swap().
  if (!copySubBuffer_) return;
  for (const Rect& r : rects) {
    if (r.empty()) continue;
    glXCopySubBufferMESA(static_cast<Display*>(display_), drawable_, r.x, r.y, r.width, r.height);
  }
#else
  (void)rects;
#endif
}

void Window::setIcon() {
  constexpr int kSize = 64;
  std::vector<uint8_t> pixels = drawWindowIcon(kSize);
  // The surface borrows the pixels instead of copying them, so the vector has to outlive it. A row
  // is 64 * 4 = 256 bytes.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void Window::close() {
  // The context goes before the window it was made for, and the video system last.
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  display_ = nullptr;
  drawable_ = 0;
  copySubBuffer_ = false;
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  // The desktop kind of fullscreen keeps the display's current mode and resizes the window to fit;
  // 0 returns to a normal window.
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float Window::pixelScaleX() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A window 1280 points wide with 2560 drawable pixels gives 2. A width of 0 gives 1 rather than
  // a division by zero.
  return w > 0 ? static_cast<float>(drawableWidth()) / w : 1.0f;
}

float Window::pixelScaleY() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h > 0 ? static_cast<float>(drawableHeight()) / h : 1.0f;
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

double Window::refreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::hidden() const {
  // Either flag is enough.
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

}  // namespace pindora
