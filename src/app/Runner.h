#pragma once
// The headless runner: owns a store, the assets, the headless services and a
// scene built from a scene file, and drives it frame by frame from script
// commands. pindora-sim is a thin command line around it; the desktop game
// and the autoplay bot reuse it.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/StoreLock.h"
#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/scenefile.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace pindora {

// An empty store is a fresh one in memory, gone at exit.
struct RunnerOptions : SharedOptions {
  float dt = 1.0f / 60.0f;
  std::string script;  // empty: none; "-": standard input
  bool autoplayAll = false;
  std::string pictures;  // --autoplay-all keeps the finished pictures here
  // The program named in messages.
  std::string program = "pindora-sim";
};

// Parses pindora-sim's command line into options. Returns false with a
// one-line message on a bad option; sets help and version when asked for.
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& options,
                     std::string& error, bool& help, bool& version);
extern const char* const kRunnerUsage;

class Runner {
 public:
  // Exit codes of a script run.
  static constexpr int kOk = 0;
  static constexpr int kExpectFailed = 1;
  static constexpr int kBadInput = 2;
  static constexpr int kNotSaved = 3;

  explicit Runner(RunnerOptions options);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Locks and opens the store and builds the scene; on failure writes every
  // problem, one per line, to err and returns false. A store that another
  // run holds is not opened.
  bool start(std::ostream& err);

  // A lock on options().store taken before the runner was made (the window
  // takes it before it opens); start() takes one itself otherwise.
  void adoptLock(StoreLock lock) { lock_ = std::move(lock); }

  Scene& scene() { return *scene_; }
  Store& store() { return *store_; }
  Assets& assets() { return *assets_; }
  HeadlessServices& services() { return services_; }
  const RunnerOptions& options() const { return options_; }

  // Commits the store one last time; false, with one line on err, when some
  // write could not be saved (the program then exits with kNotSaved).
  bool finish(std::ostream& err);

  // One frame of options().dt.
  void frame();
  // The pointer (and touch 0) down at, moved to, or up from a screen pixel;
  // each runs one frame.
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release();
  bool pointerDown() const { return down_; }

  // The screen point at which the centre of pixel px of the picture on the
  // active object tagged "Drawing" is seen, so the canvas maps it back to px.
  bool pixelToScreen(IVec2 px, Vec2& screen, std::string& error);
  // The on-screen centre of the interface element or object at path.
  bool screenPointOf(const std::string& path, Vec2& screen, std::string& error);
  bool screenPointOf(const Object& o, Vec2& screen, std::string& error);

  // Runs script commands to the end or to the first failure; returns kOk,
  // kExpectFailed or kBadInput. Failures name the script and its line.
  int runScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& err);
  // The folder of the script that runs, empty for standard input.
  const std::string& scriptFolder() const { return scriptFolder_; }

  // The dumps, also used by the bot.
  std::string storeJson() const;
  std::string treeJson() const;

  // scene/game.json in the content folders, or empty.
  static std::string defaultScenePath();

 private:
  int runLine(const std::string& line, const std::string& where, std::ostream& out,
              std::ostream& err);

  RunnerOptions options_;
  // Held while the store is open, so a second run on it stops at once.
  StoreLock lock_;
  // Declared first so the scene goes before what it refers to.
  std::unique_ptr<Store> store_;
  std::unique_ptr<Assets> assets_;
  HeadlessServices services_;
  UiPointerRouter router_;
  std::shared_ptr<SceneFile> file_;
  std::unique_ptr<Scene> scene_;
  Vec2 pointer_{0, 0};
  bool down_ = false;
  // Where the running script lies: expect-texture finds its files there.
  std::string scriptFolder_;
  // The data folder of a run on a store in memory; removed at exit.
  std::string privateFolder_;
  // Where the first build reports its problems; later loads log them.
  std::ostream* buildErrors_ = nullptr;
};

}  // namespace pindora
