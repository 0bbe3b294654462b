#pragma once
// The desktop frame loop around a scene: window, input, drawing, sound.
// Per frame: events into the scene's input, Scene::step, drawing, sound,
// swap, Scene::endFrame.

#include <functional>
#include <memory>
#include <string>

#include "backend/Audio.h"
#include "backend/GlRenderer.h"
#include "backend/Input.h"
#include "backend/Window.h"
#include "platform/texture.h"

namespace pindora {

struct PresenterOptions {
  WindowOptions window;
  bool audio = true;
};

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Opens the window and the renderer; a missing sound device only warns.
  bool open(const PresenterOptions& options, std::string* error);

  // One frame of dt seconds. When capture is given it receives the drawn
  // frame. Returns false once the player asked to quit.
  bool frame(Scene& scene, float dt, TexturePtr* capture = nullptr);

  // Runs after the player's input is read and before the scene steps, so a
  // bot can set the pointer for the frame.
  void setBeforeStep(std::function<void(Scene&)> hook) { beforeStep_ = std::move(hook); }
  // The keys of the frame being run, for that hook.
  const KeyActions& keys() const { return keys_; }

  // The pixels drawn so far this frame, rows from the bottom, opaque.
  TexturePtr readScreen();

  Window& window() { return window_; }
  GlRenderer& renderer() { return *renderer_; }
  Audio& audio() { return audio_; }
  InputPump& input() { return input_; }

 private:
  void back(Scene& scene);
  void saveScreenshot(const Texture& image);

  PresenterOptions options_;
  Window window_;
  std::unique_ptr<GlRenderer> renderer_;
  Audio audio_;
  InputPump input_;
  KeyActions keys_;
  std::function<void(Scene&)> beforeStep_;
};

}  // namespace pindora
