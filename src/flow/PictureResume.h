#pragma once
// Keeps the picture in play beside the store after every stroke end, so that
// a game closed or killed in the middle of a picture goes on where it
// stopped: the menu's "Continue" opens the saved level on the same stencil
// with the same paint, brush, gradient and money still to pay. Finishing the
// picture or leaving it by the back button forgets it. A file that does not
// fit the game is moved aside with one log line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "flow/ResumeFile.h"
#include "platform/scene.h"

namespace pindora {

class UniversalLevel;
class AutoPaintMe;
class StencilManager;
class StrokeUndo;
class CrazyDiamond;

class PictureResume : public Component {
 public:
  Ref<UniversalLevel> UL;
  // The menu's button, shown while a saved picture waits, in the place of
  // the one that starts the level afresh.
  Ref<Object> ContinueButton;
  Ref<Object> PlayButton;

  PictureResume() = default;
  PictureResume(const PictureResume&) = default;
  // Waits for the last write, so that a failure of it is said too.
  ~PictureResume() override;

  // Called once when the object is first active: reads what was saved.
  void onCreate() override;
  // Saves after a stroke end, restores after "Continue", forgets at the end.
  void onUpdate() override;

  // Bound to "Continue" before play starts: shows the saved level and has
  // its picture put back once play is up.
  void Continue();
  // Bound to the play screen's back button: the picture is left for good.
  void Forget();

  // Hands the picture in play to the writer now, as a stroke end does: the
  // part of a save that the frame waits for.
  void saveNow();
  // For tests: waits for the file to be written.
  void flush();

 private:
  struct Play {
    AutoPaintMe* apm = nullptr;
    StencilManager* sm = nullptr;
    StrokeUndo* undo = nullptr;
  };
  bool inPlay(Play& p);
  int unpaid();
  CrazyDiamond* diamonds();
  PictureState capture(const Play& p);
  bool fits(const Play& p, const PictureState& s, std::string& why) const;
  void putBack(const Play& p, const PictureState& s);
  void putBackPalette(const Play& p, const PictureState& s);
  void setAside(const std::string& why);
  void reportWriteErrors();

  // Going with the last component that holds it, it finishes the last write.
  std::shared_ptr<ResumeWriter> writer_;
  std::optional<PictureState> saved_;
  // Set by Continue: 1 puts the textures back once the stencils have
  // started, 2 the brush and the palette a frame later, when the swatches
  // have taken their own look.
  int restoring_ = 0;
  std::optional<PictureState> restore_;
  // What the last save saw.
  uint64_t changes_ = 0;
  int unpaid_ = -1;
  // The canvas in play and the diamonds, found again only when they go.
  Ref<AutoPaintMe> apm_;
  Ref<StencilManager> sm_;
  Ref<StrokeUndo> undo_;
  Ref<CrazyDiamond> cd_;
  bool written_ = false;
  bool blockedLevel_ = false;
  std::string lastError_;
};

}  // namespace pindora
