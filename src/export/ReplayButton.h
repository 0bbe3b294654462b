#pragma once
// The end screen's time-lapse: Replay shows the picture being coloured again
// from white, stroke by stroke, in about ten seconds, then gives the end
// screen back as it was; Save replay makes the same as an animated WebP on a
// thread of its own and puts it into the pictures folder beside the PNGs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "canvas/TimeLapse.h"
#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui.h"

namespace pindora {

class AutoPaintMe;
class PictureSaver;
class SpriteRenderer;
class Toast;

class ReplayButton : public Component {
 public:
  // Its line art is laid over every frame, as on the finished picture.
  Ref<PictureSaver> Saver;
  // Says that the film is being made, and where it went.
  Ref<Toast> Message;
  // Not pressable while a film is being made.
  Ref<UiButton> SaveButton;
  // Seconds of colouring on screen, then of the finished picture before the
  // end screen is back.
  float Seconds = 10;
  float Hold = 1.5f;

  // Brings the end screen back at the end of a replay, and saves a film
  // that is ready.
  void onUpdate() override;
  // A film still being made is finished and saved before the screen goes.
  void onDisable() override;
  ~ReplayButton() override;

  void Replay();
  void SaveReplay();

  bool replaying() const { return run_.replay != nullptr; }
  bool makingFilm() const { return run_.film != nullptr; }

 private:
  struct Film;
  AutoPaintMe* canvas() const;
  void showFrame();
  void endReplay();
  void saveFilm();

  // What a press set going. A copy of the component (a template's) starts
  // with nothing going.
  struct Running {
    std::unique_ptr<TimeLapse::Replay> replay;
    SpritePtr shownSprite;  // the picture's own, put back after the replay
    TexturePtr frame;
    Ref<SpriteRenderer> renderer;
    float elapsed = 0;
    std::shared_ptr<Film> film;
    std::jthread worker;

    Running() = default;
    Running(const Running&) {}
    Running& operator=(const Running&) { return *this; }
  };
  Running run_;
};

// How the film of a replay is cut: the white sheet first, the colouring in
// even steps of its strokes, the finished picture last.
struct FilmOptions {
  int framesPerSecond = 10;
  float seconds = 10;
  int firstMilliseconds = 500;
  int lastMilliseconds = 2500;
  float quality = 80;
  int method = 2;
};

// The picture of a replay as it is shown: the paint, with line art over it
// when there is line art of its size.
void replayFrame(const Texture& painted, const Texture* line, Texture& out);

// Replays record and encodes the frames as an animated WebP. Empty, with
// error, for an empty record, a failing encoder or a stop request.
std::vector<uint8_t> makeReplayFilm(const TimeLapse::Record& record, const Texture* line,
                                    const FilmOptions& options, std::stop_token stop,
                                    std::string* error, int* frames = nullptr);

}  // namespace pindora
