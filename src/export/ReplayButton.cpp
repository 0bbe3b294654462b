/*
 * Runs two independent jobs from the canvas's stroke record. Replay() puts a temporary sprite on
 * the renderer, onUpdate() advances it by the time elapsed, and endReplay() puts the old sprite
 * back. SaveReplay() starts a worker that encodes into a shared Film and sets done; onUpdate()
 * sees that and saveFilm() joins the worker and writes the file from the scene's side. Both jobs
 * compose their pictures with replayFrame(), so screen and film show the same. onDisable() brings
 * both to an end.
 */
#include "export/ReplayButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/AutoPaintMe.h"
#include "export/AnimationWriter.h"
#include "export/PictureSaver.h"
#include "export/Toast.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/threads.h"

namespace pindora {

PINDORA_COMPONENT(ReplayButton) {
  t.needsTag("Drawing");
  t.field("Saver", &ReplayButton::Saver).required();
  t.field("Message", &ReplayButton::Message);
  t.field("SaveButton", &ReplayButton::SaveButton);
  t.field("Seconds", &ReplayButton::Seconds);
  t.field("Hold", &ReplayButton::Hold);
  t.method("Replay", &ReplayButton::Replay);
  t.method("SaveReplay", &ReplayButton::SaveReplay);
}

// Until done is set, bytes and error belong to the worker. Its release store pairs with the
// acquire load in onUpdate(), so whoever sees done also sees both filled in.
struct ReplayButton::Film {
  std::atomic<bool> done{false};
  std::vector<uint8_t> bytes;
  std::string error;
};

namespace {

// The film sits beside the PNG of the same picture, named as it is.
constexpr const char* kStem = "CutePicture";

}  // namespace

// A worker still running here is asked to stop and joined by the jthread's destructor;
// makeReplayFilm() looks at the request before each frame.
ReplayButton::~ReplayButton() = default;

AutoPaintMe* ReplayButton::canvas() const {
  Object* drawing = scene().findWithTag("Drawing");
  return drawing ? drawing->get<AutoPaintMe>() : nullptr;
}

void ReplayButton::onUpdate() {
  if (run_.replay) {
    run_.elapsed += scene().deltaTime();
    const float part = Seconds > 0 ? std::clamp(run_.elapsed / Seconds, 0.0f, 1.0f) : 1.0f;
    // Rounded up so that colouring starts with the first time step: of 250 steps over 10 seconds,
    // 0.1 seconds makes 2.5 due, so 3 are shown.
    const size_t due =
        static_cast<size_t>(std::ceil(part * static_cast<float>(run_.replay->total())));
    // Composing and uploading a frame is skipped while no new step is due, as during the hold at
    // the end.
    if (due > run_.replay->done()) {
      run_.replay->stepTo(due);
      showFrame();
    }
    if (run_.elapsed >= Seconds + Hold) endReplay();
  }
  if (run_.film && run_.film->done.load(std::memory_order_acquire)) saveFilm();
}

void ReplayButton::onDisable() {
  if (run_.replay) endReplay();
  // The worker may still be busy: saveFilm() joins it without asking it to stop, so this blocks
  // until the film is finished.
  if (run_.film) saveFilm();
}

void ReplayButton::Replay() {
  if (run_.replay) return;
  AutoPaintMe* apm = canvas();
  SpriteRenderer* rend = apm ? apm->rend.get() : nullptr;
  if (!apm || apm->timeLapse.empty() || !rend || !rend->sprite) {
    logWarning("ReplayButton on '" + object().path() + "': no strokes of this picture to replay");
    return;
  }
  run_.replay = std::make_unique<TimeLapse::Replay>(apm->timeLapse.record());
  run_.renderer = rend;
  run_.shownSprite = rend->sprite;
  run_.frame = std::make_shared<Texture>(run_.replay->picture());  // its name too
  // The sprite is copied and only the copy gets the new texture, so shownSprite stays unchanged
  // for endReplay() to put back.
  auto sprite = std::make_shared<Sprite>(*run_.shownSprite);
  sprite->texture = run_.frame;
  rend->sprite = sprite;
  run_.elapsed = 0;
  // Rests while the replay runs, so that a press shows it is taken.
  if (auto* button = object().get<UiButton>()) button->interactable = false;
  showFrame();
}

void ReplayButton::showFrame() {
  const Texture* line = Saver ? Saver->Line.get() : nullptr;
  replayFrame(run_.replay->picture(), line, *run_.frame);
  run_.frame->upload();
}

void ReplayButton::endReplay() {
  if (SpriteRenderer* rend = run_.renderer.get()) rend->sprite = run_.shownSprite;
  if (auto* button = object().get<UiButton>()) button->interactable = true;
  run_.replay.reset();
  run_.shownSprite.reset();
  run_.frame.reset();
}

void ReplayButton::SaveReplay() {
  // run_.film is set from the press until saveFilm() takes it, which keeps a second film from
  // starting meanwhile.
  if (run_.film) return;
  AutoPaintMe* apm = canvas();
  if (!apm || apm->timeLapse.empty()) {
    logWarning("replay not saved: no strokes of this picture to replay");
    if (Message) Message->Show("Could not save the film");
    return;
  }
  auto film = std::make_shared<Film>();
  TimeLapse::Record record = apm->timeLapse.record();
  // The thread reads its own copy: the scene may change the line art.
  std::shared_ptr<const Texture> line;
  if (Saver && Saver->Line) {
    // Loaded here, so that the thread only reads bytes.
    (void)std::as_const(*Saver->Line).data();
    line = std::make_shared<const Texture>(*Saver->Line);
  }
  run_.film = film;
  if (SaveButton) SaveButton->interactable = false;
  if (Message) Message->Show("Making the film…");
  // Captures the film, the record and the line art but not this, so the worker never touches the
  // component or the scene.
  run_.worker = std::jthread([film, record = std::move(record), line](std::stop_token stop) {
    lowerThisThreadsPriority();
    film->bytes = makeReplayFilm(record, line.get(), FilmOptions{}, stop, &film->error);
    film->done.store(true, std::memory_order_release);
  });
}

void ReplayButton::saveFilm() {
  // Must come before bytes is read: from onDisable() the worker may not have set done yet.
  if (run_.worker.joinable()) run_.worker.join();
  // Moving the film out clears run_.film, so a new one can be started even after a failure below.
  std::shared_ptr<Film> film = std::move(run_.film);
  if (SaveButton) SaveButton->interactable = true;
  if (film->bytes.empty()) {
    logWarning("replay not saved: " + film->error);
    if (Message) Message->Show("Could not save the film");
    return;
  }
  const Services& services = scene().services();
  PictureSave saved = saveFileToPictures(film->bytes, kStem, ".webp", "image/webp", services);
  if (Message) {
    Message->Show(saved.saved ? "Saved to " + picturesFolderName(services.folders.pictures)
                              : "Could not save the film");
  }
}

void replayFrame(const Texture& painted, const Texture* line, Texture& out) {
  // Starts each frame from the bare paint; blending onto the last frame would lay half transparent
  // lines over themselves and darken them step by step.
  out.copyFrom(painted);
  if (line && line->width() == out.width() && line->height() == out.height()) {
    joinLineArt(out, *line);
  }
}

std::vector<uint8_t> makeReplayFilm(const TimeLapse::Record& record, const Texture* line,
                                    const FilmOptions& options, std::stop_token stop,
                                    std::string* error, int* frames) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::vector<uint8_t>{};
  };
  if (record.calls.empty() || !record.picture) return fail("no strokes of this picture to replay");
  TimeLapse::Replay replay(record);
  Texture frame(replay.picture());
  AnimationWriter writer(frame.width(), frame.height(),
                         AnimationWriter::Options{options.quality, options.method});
  // The defaults give 10 * 10 = 100 steps, hence 101 frames, as k runs from 0 to steps. At least
  // one step keeps the division below defined and the first and last frames apart.
  const int steps =
      std::max(1, static_cast<int>(std::lround(options.seconds * options.framesPerSecond)));
  const int each = std::max(1, static_cast<int>(std::lround(1000.0 / options.framesPerSecond)));
  const size_t total = replay.total();
  for (int k = 0; k <= steps; ++k) {
    if (stop.stop_requested()) return fail("stopped before the film was made");
    // Multiplies before dividing, so the steps spread evenly and the last frame reaches total
    // exactly: of 250, k = 1 gives 2 and k = 100 gives 250.
    replay.stepTo(total * static_cast<size_t>(k) / static_cast<size_t>(steps));
    replayFrame(replay.picture(), line, frame);
    // By default the film lasts 500 + 99 * 100 + 2500 = 12900 ms.
    const int ms = k == 0       ? options.firstMilliseconds
                   : k == steps ? options.lastMilliseconds
                                : each;
    if (!writer.add(frame, ms)) return fail(writer.error());
  }
  std::vector<uint8_t> bytes = writer.finish();
  if (bytes.empty()) return fail(writer.error());
  if (frames) *frames = writer.frames();
  return bytes;
}

}  // namespace pindora
