/*
 * Colours pictures without a player: a bot looks at the scene, queues pointer steps and plays one
 * step a call. evaluate runs when the queue is empty and picks the next action, from the menu tap
 * through the swatches to the strokes; decide turns the front step into a pointer, which tick
 * passes to the Runner and drive sets on the Scene. An Autoplay covers one picture, so
 * AutoplayLoop and autoplayAll make a new one after each reload. AutoplayLoop carries on inside a
 * running game, while autoplayAll checks each level's outcome and returns 0 or 1.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "canvas/Brush.h"
#include "export/PictureSaver.h"
#include "flow/NextLevelButton.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/DiamondMoving.h"
#include "rewards/MoneyCounter.h"
#include "rewards/UnlockingColor.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "stencils/Final.h"
#include "stencils/StencilManager.h"
#include "stencils/StoreKeys.h"
#include "stencils/ToolChanger.h"

namespace pindora {

namespace {

// A roller ribbon reaches 96 pixels to each side of the stroke's row; aiming
// a little short of that leaves no seam between rows.
constexpr int kReach = 86;
// The pointer moves this far a frame along a stroke: well above the 2-pixel
// step the canvas ignores, short enough to follow like a finger.
constexpr int kStep = 10;
// Taps on the tool button allowed while one stencil is current; resetStencil starts the count
// again, and a ninth try fails the run.
constexpr int kToolTapsPerStencil = 8;
// A menu button may be covered by a fade for a moment; tap again after this.
constexpr double kMenuRetry = 1.0;
// How long the window's loop lets a finished picture be seen before next.
constexpr double kEndScreenPause = 3.0;

Object* findDrawing(Scene& s) {
  return s.findWithTag("Drawing");
}

// The first shown, enabled button whose click calls component.method.
UiButton* findButton(Scene& s, const char* component, const char* method) {
  for (UiButton* b : s.findComponents<UiButton>()) {
    if (!b->enabled() || !b->interactable || b->destroyed()) continue;
    for (const UiBinding& on : b->onClick) {
      if (on.component == component && on.method == method) return b;
    }
  }
  return nullptr;
}

bool isWhite(const Colour& c) {
  return c == Colour::white();
}

std::string pixelText(IVec2 p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace

// The text has no line end; callers add it or hand the text to the log.
std::string describe(const AutoplayStats& st) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", st.seconds);
  return "level " + std::to_string(st.level) + ": " + std::to_string(st.stencils) +
         (st.stencils == 1 ? " stencil, " : " stencils, ") + std::to_string(st.strokes) +
         (st.strokes == 1 ? " stroke, " : " strokes, ") + seconds + " s, money " +
         std::to_string(st.money) + ", " + std::to_string(st.whiteLeft) +
         (st.whiteLeft == 1 ? " white pixel left" : " white pixels left");
}

// Lists the pixels that are pure white in the picture and uncovered by the stencil, with their
// bounding box. They come row by row with y rising, which planStroke relies on to stop early. An
// empty list leaves the box meaningless.
OpenWhite openWhite(const Texture& picture, const Texture& stencil, Rect area) {
  OpenWhite out;
  // Clipping to both textures keeps the pointers below in bounds when the picture, the stencil and
  // the area differ in size.
  const Rect r = area.intersected({0, 0, picture.width(), picture.height()})
                     .intersected({0, 0, stencil.width(), stencil.height()});
  // A stencil without alpha opens nothing.
  if (stencil.channels() != 4 || r.empty()) return out;
  const int pc = picture.channels();
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* p = picture.data() + (static_cast<size_t>(y) * picture.width() + r.x) * pc;
    const uint8_t* m = stencil.data() + (static_cast<size_t>(y) * stencil.width() + r.x) * 4;
    for (int x = r.x; x < r.x + r.width; ++x, p += pc, m += 4) {
      // Only alpha 0 counts as open; a half-transparent mask pixel is treated as covered.
      if (m[3] != 0) continue;
      bool white = p[0] == 255 && p[1] == 255 && p[2] == 255 && (pc == 3 || p[3] == 255);
      if (!white) continue;
      // The first hit seeds the box. y0 is then final, because later rows only have a larger y.
      if (out.pixels.empty()) {
        out.x0 = out.x1 = x;
        out.y0 = out.y1 = y;
      }
      out.x0 = std::min(out.x0, x);
      out.x1 = std::max(out.x1, x);
      out.y1 = y;
      out.pixels.push_back({x, y});
    }
  }
  return out;
}

// Taking over the runner's pointer state lets the first tick release or move a pointer that is
// already down instead of pressing it again.
Autoplay::Autoplay(Runner& runner, AutoplayLimits limits) : runner_(runner), limits_(limits) {
  last_.down = runner_.pointerDown();
}

bool Autoplay::playable(const Scene& scene, std::string& why) {
  if (!scene.findComponents<StencilManager>(true).empty()) return true;
  why = "the scene holds no picture to colour (no StencilManager)";
  return false;
}

// Dropping the queue ends a half-played stroke. It returns false so that a caller can fail and
// return in one statement.
bool Autoplay::fail(std::string message) {
  status_ = Status::Failed;
  error_ = std::move(message);
  queue_.clear();
  return false;
}

// Called again on each look while the bot waits. The same reason keeps the old start time, a new
// reason starts the clock afresh, and the run fails once one reason has lasted longer than
// limits_.waitSeconds.
void Autoplay::waitFor(const char* what) {
  double now = runner_.scene().time();
  if (waiting_ != what) {
    waiting_ = what;
    waitSince_ = now;
  } else if (now - waitSince_ > limits_.waitSeconds) {
    char text[160];
    std::snprintf(text, sizeof text, "gave up waiting for %s after %.0f s of game time", what,
                  limits_.waitSeconds);
    fail(text);
  }
}

// Down for one step and up for the next, so a tap takes two calls of decide.
void Autoplay::tap(Vec2 at) {
  queue_.push_back({at, {}, false, true});
  queue_.push_back({at, {}, false, false});
}

void Autoplay::idle(int frames) {
  for (int i = 0; i < frames; ++i) queue_.push_back({{}, {}, false, false, true});
}

// Queues picture pixels rather than screen points; decide converts each one when its turn comes.
// The list must not be empty, as the release is aimed at its last pixel.
void Autoplay::stroke(const std::vector<IVec2>& pixels) {
  for (IVec2 p : pixels) queue_.push_back({{}, p, true, true});
  queue_.push_back({{}, pixels.back(), true, false});
}

// Adds the white left under stencil_, the one the bot worked on, since the manager has already
// moved on when this runs.
void Autoplay::countWhiteLeft(const StencilManager& sm) {
  if (stencil_ < 0 || stencil_ >= static_cast<int>(sm.St.size()) || !sm.St[stencil_]) return;
  const AutoPaintMe* apm = sm.APM.get();
  if (!apm || !apm->tex) return;
  stats_.whiteLeft += static_cast<int>(
      openWhite(*apm->tex, *sm.St[stencil_], AutoPaintMe::kPaintArea).pixels.size());
  // Marks the stencil as counted: evaluate comes here on each look while it waits for the end
  // screen, and would otherwise add the same pixels again.
  stencil_ = -1;
}

// Restarts every limit and memory that belongs to one stencil; the totals in stats_ carry on. An
// index of -1 means no stencil is being worked on.
void Autoplay::resetStencil(int index) {
  stencil_ = index;
  stencilSince_ = runner_.scene().time();
  stencilStrokes_ = 0;
  toolTaps_ = 0;
  tried_.clear();
  wantColours_ = 0;
  painting_ = false;
  lastLeft_ = -1;
  stuck_ = 0;
}

// Produces the pointer for one frame and takes at most one step from the queue. Unless a step says
// otherwise the pointer is up at its last place, which is also what a finished or failed bot
// gives.
Autoplay::Status Autoplay::decide(Pointer& out) {
  out = {last_.at, false};
  if (status_ != Status::Running) {
    last_ = out;
    return status_;
  }
  Scene& s = runner_.scene();
  // The clock starts at the first call, not at construction, so time spent before the bot is
  // driven does not count.
  if (startTime_ < 0) {
    startTime_ = s.time();
    loads_ = s.loadsCompleted();
  }
  // Looking at the scene only when the queue is empty means a stroke or tap under way is played to
  // its end before anything new is chosen.
  if (queue_.empty()) evaluate();
  // evaluate can fail inside waitFor and still queue an idle step afterwards, so the status is
  // checked before the queue.
  if (status_ == Status::Failed) {
    last_ = out;
    return status_;
  }
  if (!queue_.empty()) {
    Step step = queue_.front();
    queue_.pop_front();
    if (step.idle) {
      out = {last_.at, false};
    } else if (step.onPixel) {
      std::string e;
      Vec2 at;
      if (!runner_.pixelToScreen(step.pixel, at, e)) {
        fail("cannot aim at picture pixel " + pixelText(step.pixel) + ": " + e);
        out = {last_.at, false};
      } else {
        out = {at, step.down};
      }
    } else {
      out = {step.screen, step.down};
    }
  }
  last_ = out;
  return status_;
}

Autoplay::Status Autoplay::tick() {
  // Must be read before decide, which overwrites last_; the pair of old and new state selects
  // press, move, release or a plain frame.
  const bool wasDown = last_.down;
  Pointer p;
  Status st = decide(p);
  if (p.down && !wasDown) {
    runner_.press(p.at);
  } else if (p.down) {
    runner_.move(p.at);
  } else if (wasDown) {
    runner_.release();
  } else {
    runner_.frame();
  }
  return st;
}

// For a caller that steps the frames itself: it only sets the scene's pointer. Once the bot has
// ended it leaves the pointer alone.
Autoplay::Status Autoplay::drive(Scene& scene) {
  if (status_ != Status::Running) return status_;
  Pointer p;
  Status st = decide(p);
  scene.setPointer(p.at, p.down);
  return st;
}

AutoplayLoop::AutoplayLoop(Runner& runner, AutoplayLimits limits)
    : runner_(runner), limits_(limits), bot_(std::make_unique<Autoplay>(runner, limits)) {}

void AutoplayLoop::stop() {
  if (!running_) return;
  running_ = false;
  logInfo("autoplay: stopped; the game is yours");
}

void AutoplayLoop::drive(Scene& scene) {
  if (!running_) return;
  // A loadsBefore_ of 0 or more means the picture is finished and the next button is being worked;
  // -1 means a bot is painting.
  if (loadsBefore_ >= 0) {
    if (scene.time() - waitSince_ < kEndScreenPause) return;
    if (clickFrames_ > 0) {
      // Down on one frame, up on the next: a click on the button.
      scene.setPointer(next_, clickFrames_ == 2);
      --clickFrames_;
      return;
    }
    scene.setPointer(next_, false);
    if (scene.loadsCompleted() == loadsBefore_) {
      // waitSince_ dates from the end of the picture, so the pause is added to the time allowed
      // for the load.
      if (scene.time() - waitSince_ > kEndScreenPause + limits_.waitSeconds) {
        logWarning("autoplay: the next button did not open the next picture");
        stop();
      }
      return;
    }
    // The load has completed. The new bot starts in this same call, as the code falls through to
    // its drive.
    loadsBefore_ = -1;
    bot_ = std::make_unique<Autoplay>(runner_, limits_);
  }
  const Autoplay::Status st = bot_->drive(scene);
  if (st == Autoplay::Status::Done) {
    ++done_;
    logInfo("autoplay: " + describe(bot_->stats()));
    finishPicture(scene);
  } else if (st == Autoplay::Status::Failed) {
    logWarning("autoplay: " + bot_->error());
    stop();
  }
}

void AutoplayLoop::finishPicture(Scene& scene) {
  UiButton* next = findButton(scene, "NextLevelButton", "OnButton");
  int last = -1;
  for (const UiBinding& on : next ? next->onClick : std::vector<UiBinding>{}) {
    if (auto* b = on.target ? on.target->get<NextLevelButton>() : nullptr)
      last = b->GeneralMaxLevel;
  }
  if (!next || scene.store().getInt(keys::kActualLevel) >= last) {
    // After the last level next leads to the chooser: the bot is done.
    logInfo("autoplay: every picture is coloured");
    running_ = false;
    return;
  }
  next_ = next->screenRect().centre();
  clickFrames_ = 2;
  // Remembering the load count switches drive over to the next button; the count changing is its
  // sign that the new picture is there.
  loadsBefore_ = scene.loadsCompleted();
  waitSince_ = scene.time();
}

// Runs until the bot is done or has failed; false means error() holds the reason.
bool Autoplay::playToEnd() {
  while (tick() == Status::Running) {
  }
  // The pointer is up again after the last frame.
  if (runner_.pointerDown()) runner_.release();
  return status_ == Status::Done;
}

bool Autoplay::endReached(const StencilManager& sm) const {
  const int n = static_cast<int>(sm.AllStencil.size());
  // An empty stencil list is not an end, and the manager must also be disabled: while it is still
  // enabled past the last stencil, evaluate goes on waiting.
  return n > 0 && sm.actualStencil >= n && !sm.enabled();
}

// True when no diamond is moving, CrazyDiamond has nothing left to collect and the shown balance
// agrees with the store. evaluate holds back the final money figure until then.
bool Autoplay::rewardsSettled() const {
  Scene& s = runner_.scene();
  for (DiamondMoving* d : s.findComponents<DiamondMoving>()) {
    if (!d->destroyed() && !d->object().destroyed()) return false;
  }
  if (Object* o = s.findWithTag("CrazyDiamond")) {
    if (auto* cd = o->get<CrazyDiamond>(); cd && !cd->PartialColorCollector.empty()) return false;
  }
  const std::string money = std::to_string(s.store().getInt(keys::kMoney));
  for (MoneyCounter* m : s.findComponents<MoneyCounter>()) {
    if (m->enabled() && m->balanceText && m->balanceText->text != money) return false;
  }
  return true;
}

// Chooses the next action from the scene's state. The order matters: the end and the menu come
// first, then the pause between cards, and only then the tool, the colours and a stroke, which
// need a valid current stencil. Unless the run ends here, it leaves at least one step queued.
void Autoplay::evaluate() {
  Scene& s = runner_.scene();
  const double now = s.time();
  if (s.loadsCompleted() != loads_) {
    // A reload replaced everything the bot knew about.
    loads_ = s.loadsCompleted();
    resetStencil(-1);
  }
  Object* drawing = findDrawing(s);
  StencilManager* sm = drawing ? drawing->get<StencilManager>() : nullptr;

  // Taken once, at the first sight of play. The endReached case covers a picture that is already
  // over when the bot first looks.
  if (sm && !sawPlay_ && (sm->enabled() || endReached(*sm))) {
    sawPlay_ = true;
    // The stored level counts from 0, so 0 is reported as level 1. Adding in 64 bits keeps a
    // stored INT32_MAX from overflowing.
    stats_.level = static_cast<int>(
        std::min<int64_t>(int64_t{s.store().getInt(keys::kActualLevel)} + 1, INT32_MAX));
    stats_.stencils = static_cast<int>(sm->AllStencil.size());
  }

  if (sm && endReached(*sm)) {
    // The last stencil has no successor whose arrival would trigger its count, so it is counted
    // here.
    countWhiteLeft(*sm);
    // A scene without an end screen object or its buttons counts as showing them, or the bot would
    // wait for something that cannot come.
    const bool shown =
        !sm->Finita || !sm->Finita->FinalButtons || sm->Finita->FinalButtons->activeInHierarchy();
    if (!shown) {
      waitFor("the end screen");
    } else if (!rewardsSettled()) {
      waitFor("the diamonds to land");
    } else {
      stats_.seconds = now - startTime_;
      stats_.money = s.store().getInt(keys::kMoney);
      status_ = Status::Done;
      return;
    }
    idle(1);
    return;
  }

  if (!sm || !sm->enabled()) {
    // The menu: its play button starts the picture.
    if (UiButton* play = findButton(s, "TapToStart", "Tap");
        play && (lastMenuTap_ < 0 || now - lastMenuTap_ >= kMenuRetry)) {
      lastMenuTap_ = now;
      tap(play->screenRect().centre());
    }
    waitFor("play to start");
    idle(1);
    return;
  }

  const int n = static_cast<int>(sm->AllStencil.size());
  const bool shield = sm->ProtectCollision && sm->ProtectCollision->activeSelf();
  const bool still = !sm->APC || sm->APC->takesPress();
  // A Timer of 0 or more, an active shield or a controller that takes no press all mean input must
  // wait. The last test also keeps an index past the end away from the palette lookup in
  // pickColours.
  if (sm->Timer >= 0 || shield || !still || sm->actualStencil >= n) {
    waitFor(sm->actualStencil == 0 ? "the first card" : "the next card");
    idle(1);
    return;
  }
  // The stencil is ready, so the next wait for a card gets its full time.
  waiting_.clear();
  if (sm->actualStencil != stencil_) {
    countWhiteLeft(*sm);
    resetStencil(sm->actualStencil);
  }
  if (now - stencilSince_ > limits_.secondsPerStencil) {
    char text[120];
    std::snprintf(text, sizeof text, "stencil %d of %d is not done after %.0f s of game time",
                  stencil_ + 1, n, limits_.secondsPerStencil);
    fail(text);
    return;
  }

  AutoPaintController* apc = sm->APC.get();
  if (!apc) {
    fail("the stencil sequence has no palette controller");
    return;
  }
  // The strokes are spaced for the roller's reach, so no other brush may paint them. After the tap
  // the next look checks again.
  if (apc->actualBrush != Brush::Roller) {
    if (++toolTaps_ > kToolTapsPerStencil) {
      fail("the tool button does not bring the roller back");
      return;
    }
    ToolChanger* tool = nullptr;
    for (ToolChanger* t : s.findComponents<ToolChanger>()) {
      if (t->enabled()) tool = t;
    }
    Vec2 at;
    std::string e;
    if (!tool || !runner_.screenPointOf(tool->object(), at, e)) {
      // The text after the colon comes from screenPointOf and is left out when there was no tool
      // button to ask about.
      fail("the roller is not the brush and no tool button is on show" +
           (e.empty() ? std::string() : ": " + e));
      return;
    }
    tap(at);
    idle(1);
    return;
  }
  // painting_ is set by the first stroke and stops further picking on this stencil; an emptied
  // gradient opens the picking again.
  if (apc->gradientColor.empty()) painting_ = false;
  if (!painting_ && pickColours(*sm, *apc)) return;
  planStroke(*sm);
}

// Returns true when it has queued something or failed, and false when the gradient is ready for
// painting. Each call taps at most one swatch, so the next look sees what that tap did to the
// gradient.
bool Autoplay::pickColours(StencilManager& sm, AutoPaintController& apc) {
  const int a = sm.actualStencil;
  if (a >= static_cast<int>(sm.Palitra.size()) || !sm.Palitra[a]) {
    fail("stencil " + std::to_string(a + 1) + " has no palette");
    return true;
  }
  Scene& s = runner_.scene();
  const CrazyDiamond* cd = nullptr;
  if (Object* o = s.findWithTag("CrazyDiamond")) cd = o->get<CrazyDiamond>();
  auto used = [&](const Colour& c) {
    return cd && std::find(cd->ColorCollector.begin(), cd->ColorCollector.end(), c) !=
                     cd->ColorCollector.end();
  };
  // Swatches that pick a colour: shown, not locked behind a price, not the
  // clear button, and not white, which would leave the paper white.
  struct Candidate {
    Object* swatch;
    Colour colour;
  };
  std::vector<Candidate> all;
  for (AutoSetColor* set : sm.Palitra[a]->getAllInChildren<AutoSetColor>()) {
    Object& o = set->object();
    if (!set->enabled() || set->ClearButton || !o.activeInHierarchy()) continue;
    if (auto* lock = o.get<UnlockingColor>(); lock && !lock->destroyed()) continue;
    if (isWhite(set->mainColor)) continue;
    // One swatch per colour is enough: the target below counts distinct colours, and a twin would
    // make it too high.
    bool twin = std::any_of(all.begin(), all.end(),
                            [&](const Candidate& c) { return c.colour == set->mainColor; });
    if (!twin) all.push_back({&o, set->mainColor});
  }
  // Colours new to this picture first: each pays a diamond.
  std::stable_partition(all.begin(), all.end(),
                        [&](const Candidate& c) { return !used(c.colour); });
  // Fixed at the first look at this stencil, with 0 meaning not yet chosen: the smaller of
  // kMaxGradient and the number of colours found.
  if (wantColours_ == 0) {
    wantColours_ = std::min<int>(AutoPaintController::kMaxGradient, static_cast<int>(all.size()));
    if (wantColours_ == 0) {
      fail("the palette of stencil " + std::to_string(a + 1) + " has no colour to pick");
      return true;
    }
  }
  const auto& gradient = apc.gradientColor;
  if (static_cast<int>(gradient.size()) >= wantColours_) return false;
  for (const Candidate& c : all) {
    if (std::find(tried_.begin(), tried_.end(), c.swatch) != tried_.end()) continue;
    if (std::find(gradient.begin(), gradient.end(), c.colour) != gradient.end()) continue;
    Vec2 at;
    std::string e;
    // A swatch that cannot be aimed at is not marked as tried, so a later look can still use it.
    if (!runner_.screenPointOf(*c.swatch, at, e)) continue;
    tried_.push_back(c.swatch);
    tap(at);
    idle(1);
    return true;
  }
  // Every swatch was tried: paint with what the gradient holds, or try again.
  if (!gradient.empty()) return false;
  // Allows another pass over all swatches; limits_.secondsPerStencil ends the run if none of them
  // ever adds a colour.
  tried_.clear();
  waitFor("a swatch to give its colour");
  idle(1);
  return true;
}

// Queues one horizontal stroke, chosen from the white still open: a short one if none is left, a
// sweep of one band if the last stroke helped, or a short one at a single pixel if it did not.
void Autoplay::planStroke(StencilManager& sm) {
  AutoPaintMe* apm = sm.APM.get();
  if (!apm || !apm->tex || !apm->StencilTexture) {
    fail("the canvas has no picture or no stencil mask");
    return;
  }
  const Texture& pic = *apm->tex;
  const OpenWhite left = openWhite(pic, *apm->StencilTexture, AutoPaintMe::kPaintArea);
  const int count = static_cast<int>(left.pixels.size());
  // Counts strokes in a row that did not lower the white: 500 then 500 makes it 1, and 480 after
  // that sets it back to 0. lastLeft_ is -1 before the stencil's first stroke.
  if (lastLeft_ >= 0) stuck_ = count < lastLeft_ ? 0 : stuck_ + 1;
  if (stencilStrokes_ >= limits_.strokesPerStencil) {
    std::string where = count > 0 ? ", the first at " + pixelText(left.pixels.front()) : "";
    fail("stencil " + std::to_string(stencil_ + 1) + " of " + std::to_string(sm.AllStencil.size()) +
         " is not done after " + std::to_string(stencilStrokes_) +
         " strokes: " + std::to_string(count) + " open pixels are still white" + where);
    return;
  }
  lastLeft_ = count;

  const int w = pic.width(), h = pic.height();
  auto clampX = [&](int x) { return std::clamp(x, 0, w - 1); };
  int y = 0, from = 0, to = 0;
  if (count == 0) {
    // Done as soon as a stroke ends; any short one will do.
    const Rect& r = AutoPaintMe::kPaintArea;
    y = std::clamp(r.y + r.height / 2, 0, h - 1);
    from = clampX(r.x + r.width / 2 - kStep);
    to = clampX(from + 2 * kStep);
  } else if (stuck_ == 0) {
    // The lowest band still holding white, swept across its white columns;
    // a band that fits in one ribbon is aimed at its middle.
    const int top = left.y0 + 2 * kReach;
    // With white from row 100 to 250, top is 272 and the stroke runs at 175. With white down to
    // 400 it runs at 186, whose reach of 86 covers rows 100 to 272, and a later stroke takes the
    // rest.
    y = left.y1 <= top ? (left.y0 + left.y1) / 2 : left.y0 + kReach;
    int xa = w, xb = -1;
    // Stopping at the first row past top is right only because openWhite lists the pixels by
    // rising y.
    for (IVec2 p : left.pixels) {
      if (p.y > top) break;
      xa = std::min(xa, p.x);
      xb = std::max(xb, p.x);
    }
    from = clampX(xa - 2);
    to = clampX(xb + 2);
  } else {
    // The last stroke coloured nothing: aim short strokes at single pixels,
    // a different one each time, longer and from alternating sides.
    const IVec2 p = left.pixels[static_cast<size_t>(stuck_ - 1) * (count / 5 + 1) % count];
    // With 100 pixels left, successive tries take p from index 0, 21, 42, 63, 84 and then 5. half
    // is 30 on the first try, grows by 10 each time and stays at 120 from the tenth.
    const int half = 2 * kStep + kStep * std::min(stuck_, 10);
    y = p.y;
    from = clampX(p.x - half);
    to = clampX(p.x + half);
    if (stuck_ % 2 == 0) std::swap(from, to);
  }
  y = std::clamp(y, 0, h - 1);
  // The first move must pass the canvas's 2-pixel threshold to paint.
  if (std::abs(to - from) < 2 * kStep) {
    // Moves the start back from the right edge if needed: in a picture 512 wide, a stroke at
    // column 511 becomes 491 to 511.
    from = std::max(0, std::min(std::min(from, to), w - 1 - 2 * kStep));
    to = clampX(from + 2 * kStep);
  }
  std::vector<IVec2> points;
  const int dir = to >= from ? 1 : -1;
  // Stops within 2 pixels of the end, so that the exact end point added below is not a move too
  // small for the canvas. From 100 to 121 gives 100, 110, 121; from 100 to 123 gives 100, 110,
  // 120, 123.
  for (int x = from; dir * (to - x) > 2; x += dir * kStep) points.push_back({x, y});
  points.push_back({to, y});
  stroke(points);
  painting_ = true;
  ++stencilStrokes_;
  ++stats_.strokes;
}

}  // namespace pindora

namespace pindora {

// Works on a copy, so the canvas itself stays without the lines. The line art comes from a child
// named Line beside the drawing; null means there is no painted picture.
TexturePtr finishedPicture(Scene& s) {
  Object* drawing = findDrawing(s);
  auto* apm = drawing ? drawing->get<AutoPaintMe>() : nullptr;
  if (!apm || !apm->tex) return nullptr;
  const Texture& paint = *apm->tex;
  const Texture* lines = nullptr;
  if (Object* level = drawing->parent()) {
    for (const auto& child : level->children()) {
      auto* sr = child->name() == "Line" ? child->get<SpriteRenderer>() : nullptr;
      if (sr && sr->sprite && sr->sprite->texture) lines = sr->sprite->texture.get();
    }
  }
  // As the player's saved picture has it.
  auto out = std::make_shared<Texture>(paint);
  // Line art of another size is left out, and the paint is returned alone.
  if (lines && lines->width() == paint.width() && lines->height() == paint.height()) {
    joinLineArt(*out, *lines);
  }
  return out;
}

// Plays from the first level to the last and stops at the first problem with a message on err and
// 1. It returns 0 only after the last level's next button has reloaded the scene and the store's
// MaxLevel matches.
int autoplayAll(Runner& runner, std::ostream& out, std::ostream& err, AutoplayLimits limits,
                const std::string& picturesDir) {
  Scene& s = runner.scene();
  std::string why;
  if (!Autoplay::playable(s, why)) {
    err << "autoplay-all: " << why << "\n";
    return 1;
  }
  // Index of the last finished level, from 0; starting at -1 makes level 1 the only accepted
  // beginning.
  int previous = -1;
  for (;;) {
    Autoplay bot(runner, limits);
    if (!bot.playToEnd()) {
      // A bot that failed before play began has no level yet, so the expected one is named: after
      // index 2, which is level 3, it says level 4.
      err << "autoplay-all: level " << (bot.stats().level > 0 ? bot.stats().level : previous + 2)
          << ": " << bot.error() << "\n";
      return 1;
    }
    out << describe(bot.stats()) << "\n" << std::flush;
    const int index = bot.stats().level - 1;
    if (bot.stats().whiteLeft > 0) {
      // The picture ended with paper a child may never find: a level whose
      // open area the roller cannot fully colour.
      err << "autoplay-all: level " << index + 1 << ": " << bot.stats().whiteLeft
          << " open pixels were still white when their stencils were done\n";
      return 1;
    }
    if (index != previous + 1) {
      err << "autoplay-all: level " << index + 1 << " came after level " << previous + 1
          << "; the next button should open the following level\n";
      return 1;
    }
    previous = index;

    // Must come before the press on next, because the reload replaces the finished drawing.
    if (!picturesDir.empty()) {
      const TexturePtr picture = finishedPicture(s);
      char name[32];
      std::snprintf(name, sizeof name, "level-%02d.png", index + 1);
      const std::string path = (std::filesystem::path(picturesDir) / name).string();
      std::string why = "the level shows no painted picture";
      if (!picture || !savePng(*picture, path, &why)) {
        err << "autoplay-all: level " << index + 1 << ": cannot keep the finished picture as "
            << path << ": " << why << "\n";
        return 1;
      }
    }

    UiButton* next = findButton(s, "NextLevelButton", "OnButton");
    if (!next) {
      err << "autoplay-all: level " << index + 1 << ": the end screen shows no next button\n";
      return 1;
    }
    // Stays -1 when no binding leads to a NextLevelButton, which is reported below; otherwise it
    // is the index of the last level.
    int last = -1;
    for (const UiBinding& on : next->onClick) {
      if (on.component == "NextLevelButton" && on.target) {
        if (auto* b = on.target->get<NextLevelButton>()) last = b->GeneralMaxLevel;
      }
    }
    if (last < 0) {
      err << "autoplay-all: level " << index + 1 << ": the next button calls no NextLevelButton\n";
      return 1;
    }
    // Read before the press, so that a load finishing during the press or release is still
    // noticed.
    const int loads = s.loadsCompleted();
    const Vec2 at = next->screenRect().centre();
    runner.press(at);
    runner.release();
    const double since = s.time();
    while (s.loadsCompleted() == loads) {
      if (s.time() - since > limits.waitSeconds) {
        err << "autoplay-all: level " << index + 1
            << ": the next button did not reload the scene\n";
        return 1;
      }
      runner.frame();
    }
    if (index >= last) {
      // Both numbers count from 0: when last is 11, twelve levels were played and MaxLevel must be
      // 11.
      const int32_t maxLevel = runner.store().getInt(keys::kMaxLevel);
      if (maxLevel != last) {
        err << "autoplay-all: \"MaxLevel\" is " << maxLevel << " after the last level, not " << last
            << "\n";
        return 1;
      }
      out << "all " << index + 1 << " levels done, \"MaxLevel\" " << maxLevel << "\n";
      return 0;
    }
  }
}

}  // namespace pindora
