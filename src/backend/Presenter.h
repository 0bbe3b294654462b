#pragma once
// The desktop frame loop around a scene: window, input, drawing, sound.
// Per frame: events into the scene's input, Scene::step, drawing, sound,
// swap, Scene::endFrame.
//
// A frame is drawn only when what it would draw differs from what is on
// screen: the renderer records the frame (every transform, colour, text,
// texture version and draw call) and an equal record means an equal
// picture; a differing one is drawn again only where it differs.
// Components need not report activity: whatever they change that shows,
// shows in the record. While nothing changes and the pointer is up, run()
// waits for events with a timeout and steps the scene at a low rate by the
// real time passed, so timers and fixed steps keep their meaning.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/Audio.h"
#include "backend/DrawList.h"
#include "backend/FramePacer.h"
#include "backend/GlRenderer.h"
#include "backend/Input.h"
#include "backend/Window.h"
#include "platform/texture.h"

union SDL_Event;

namespace pindora {

struct PresenterOptions {
  WindowOptions window;
  bool audio = true;
  // Multisampling: -1 picks it by the renderer (none on software
  // rasterisers, where it doubles the fill cost); 0 none; N that many
  // samples. PINDORA_MSAA in the environment overrides it.
  int samples = -1;
  // On a software rasteriser, draw into the window's own back buffer and
  // show the changed parts of it, where the window can (no offscreen frame
  // to copy to the window whole at every frame). Off: always offscreen.
  bool drawIntoWindow = true;
};

struct PresenterStats {
  uint64_t frames = 0;  // scene steps
  uint64_t swaps = 0;   // frames drawn and shown
};

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Opens the window and the renderer; a missing sound device only warns.
  bool open(const PresenterOptions& options, std::string* error);

  // One frame of dt seconds, drawn when its picture changed. When capture
  // is given the frame is drawn and capture receives it. Returns false once
  // the player asked to quit.
  bool frame(Scene& scene, float dt, TexturePtr* capture = nullptr);
  // The live loop: frames paced to the display while anything changes or
  // the pointer is down, a wait for events while nothing does. afterFrame
  // (if given) runs after every frame, drawn or not; the loop returns when
  // the player quits or when afterFrame returns false.
  void run(Scene& scene, const std::function<bool()>& afterFrame = nullptr);
  // The longest the idle loop waits before stepping the scene again.
  static constexpr double kIdleStep = 0.05;

  bool drewLastFrame() const { return drew_; }
  // Frames go straight into the window's back buffer (see PresenterOptions).
  bool drawsIntoWindow() const { return intoWindow_; }
  const PresenterStats& stats() const { return stats_; }
  const FramePacer& pacer() const { return pacer_; }

  // Runs after the player's input is read and before the scene steps, so a
  // bot can set the pointer for the frame.
  void setBeforeStep(std::function<void(Scene&)> hook) { beforeStep_ = std::move(hook); }
  // Runs after a frame is drawn and before it is shown, with the scene as it
  // was drawn: for tests that look at the drawing.
  void setAfterDraw(std::function<void(Scene&)> hook) { afterDraw_ = std::move(hook); }
  // The keys of the frame being run, for that hook.
  const KeyActions& keys() const { return keys_; }

  // The pixels drawn so far this frame, rows from the bottom, opaque.
  TexturePtr readScreen();

  Window& window() { return window_; }
  GlRenderer& renderer() { return *renderer_; }
  Audio& audio() { return audio_; }
  InputPump& input() { return input_; }

 private:
  void clickTagged(Scene& scene, const char* tag);
  void saveScreenshot(Scene& scene, const Texture& image);
  static int watchEvents(void* self, SDL_Event* event);

  PresenterOptions options_;
  Window window_;
  std::unique_ptr<GlRenderer> renderer_;
  Audio audio_;
  InputPump input_;
  KeyActions keys_;
  std::function<void(Scene&)> beforeStep_;
  std::function<void(Scene&)> afterDraw_;
  // What is on screen, and the frame being recorded.
  DrawList shown_, next_;
  bool drew_ = false;
  bool intoWindow_ = false;
  int shownWidth_ = 0, shownHeight_ = 0;
  // Set from SDL's event watch: a window event that needs the picture again
  // (shown, exposed, resized), and any event at all.
  std::atomic<bool> redraw_{true};
  std::atomic<bool> events_{false};
  bool watching_ = false;
  FramePacer pacer_{60, false};
  PresenterStats stats_;
};

}  // namespace pindora
