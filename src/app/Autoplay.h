#pragma once
// The autoplay bot: colours the picture in play to its end as a player
// would, through pointer input only. It reads the scene to decide where to
// tap and drag, and never writes game state or calls game code.
//
// Per stencil: wait for the card to rest, make the roller the brush, tap up
// to three swatches of the palette on show, then drag horizontal roller
// strokes over what is still open and white until the stencil is done.
// After the last stencil it waits for the end screen and for the diamonds
// to land.
//
// One decision a frame: the sim runs tick() in a loop (or playToEnd()); a
// window that runs its own frames calls drive() between reading its input
// and stepping the scene.

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace pindora {

class Runner;
class Scene;
class Object;
class StencilManager;
class UiButton;
class AutoPaintController;

struct AutoplayLimits {
  // Past these a stencil counts as stuck and the bot gives up.
  int strokesPerStencil = 60;
  double secondsPerStencil = 240;
  // The longest any wait may take: for the play to start, for cards, for
  // the end screen and the diamonds.
  double waitSeconds = 60;
};

struct AutoplayStats {
  int level = 0;  // as the player sees it, from 1; 0 before play is seen
  int stencils = 0;
  int strokes = 0;
  double seconds = 0;  // game time from the first tick to the end
  int32_t money = 0;   // stored "Money" at the end
  // Open pixels of its stencil still white when each stencil was done, added
  // up: a stencil ends with up to 9, but a picture the bot finishes has none.
  int whiteLeft = 0;
};

// "level 1: 2 stencils, 14 strokes, 38.2 s, money 250, 0 white pixels left".
std::string describe(const AutoplayStats& stats);

class Autoplay {
 public:
  enum class Status { Running, Done, Failed };

  // The pointer as it is to be during the coming frame.
  struct Pointer {
    Vec2 at{0, 0};
    bool down = false;
  };

  explicit Autoplay(Runner& runner, AutoplayLimits limits = {});

  // False, with the reason, for a scene that holds no picture to colour.
  static bool playable(const Scene& scene, std::string& why);

  // Reads the scene as the last frame left it and gives the pointer for the
  // next frame. Once Done or Failed it keeps the pointer up.
  Status decide(Pointer& out);
  // decide(), then one frame through the runner with that pointer.
  Status tick();
  // decide(), then hands the pointer to the scene; the caller steps the
  // frame. For a window whose input has just been read. Once Done or Failed
  // it leaves the pointer alone: the player has the game back.
  Status drive(Scene& scene);
  // tick() until Done or Failed; false on failure, see error().
  bool playToEnd();

  Status status() const { return status_; }
  const std::string& error() const { return error_; }
  const AutoplayStats& stats() const { return stats_; }

 private:
  // One frame's pointer: at a screen point, at a picture pixel (mapped to
  // the screen when it is issued, as the camera may move), or up in place.
  struct Step {
    Vec2 screen{0, 0};
    IVec2 pixel{0, 0};
    bool onPixel = false;
    bool down = false;
    bool idle = false;
  };

  // Gives up when the same wait has lasted past the limit.
  void waitFor(const char* what);
  bool fail(std::string message);
  // Plans the next steps from the scene as it is now.
  void evaluate();
  // Queue a tap, idle frames, or a stroke through picture pixels.
  void tap(Vec2 at);
  void idle(int frames);
  void stroke(const std::vector<IVec2>& pixels);
  // Queues a tap on a swatch and returns true while the gradient is short.
  bool pickColours(StencilManager& sm, AutoPaintController& apc);
  void planStroke(StencilManager& sm);
  bool endReached(const StencilManager& sm) const;
  bool rewardsSettled() const;
  void resetStencil(int index);
  // Counts what the stencil being coloured left white once it is done.
  void countWhiteLeft(const StencilManager& sm);

  Runner& runner_;
  AutoplayLimits limits_;
  Status status_ = Status::Running;
  std::string error_;
  AutoplayStats stats_;

  std::deque<Step> queue_;
  Pointer last_;

  double startTime_ = -1;
  int loads_ = 0;
  std::string waiting_;
  double waitSince_ = 0;
  double lastMenuTap_ = -1;
  bool sawPlay_ = false;

  // The stencil being coloured.
  int stencil_ = -1;
  double stencilSince_ = 0;
  int stencilStrokes_ = 0;
  int toolTaps_ = 0;
  std::vector<const Object*> tried_;  // swatches tapped for this stencil
  int wantColours_ = 0;
  bool painting_ = false;  // a stroke of this stencil has been made
  int lastLeft_ = -1;      // open white pixels before the last stroke
  int stuck_ = 0;          // strokes in a row that coloured nothing
};

// Open, still white pixels of the current stencil inside the Paint area.
struct OpenWhite {
  std::vector<IVec2> pixels;  // rows from the bottom, each left to right
  // Bounding box, valid when pixels is not empty.
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
OpenWhite openWhite(const Texture& picture, const Texture& stencil, Rect area);

// The window's --autoplay: the bot colours the picture in play, clicks the
// end screen's next button, and colours the next picture, until the last
// level is done, the bot fails, or stop() is called. From then on it never
// touches the pointer again.
class AutoplayLoop {
 public:
  explicit AutoplayLoop(Runner& runner, AutoplayLimits limits = {});
  // Gives the pointer for the coming frame to the scene, as Autoplay::drive.
  void drive(Scene& scene);
  // The player pressed a key or clicked: the bot lets go for good.
  void stop();
  bool running() const { return running_; }
  int picturesDone() const { return done_; }

 private:
  void finishPicture(Scene& scene);

  Runner& runner_;
  AutoplayLimits limits_;
  std::unique_ptr<Autoplay> bot_;
  bool running_ = true;
  int done_ = 0;
  // Clicking next: the frames of the click still to give, then the wait for
  // the scene to come back.
  Vec2 next_{0, 0};
  int clickFrames_ = 0;
  int loadsBefore_ = -1;
  double waitSince_ = 0;
};

// Plays every level from the start of the scene: taps play in the menu,
// colours each picture, prints its line to out and presses the end
// screen's next button, until the last level is done. Meant for a fresh
// store. Returns 0 when stored "MaxLevel" is then the last level's index,
// else 1 with the reason on err. With picturesDir, each finished picture (the
// painted sheet under its line art) is kept there as level-01.png, ...
int autoplayAll(Runner& runner, std::ostream& out, std::ostream& err, AutoplayLimits limits = {},
                const std::string& picturesDir = {});

// The picture in play as the player sees it: the painted sheet with the line
// art over it; null when no picture is in play.
TexturePtr finishedPicture(Scene& scene);

}  // namespace pindora
