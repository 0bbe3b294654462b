// pindora-sim scripts from the outside, run against the format test scene. Files the
// script writes go into a scratch folder; a script that would run for long
// (many frames, the bot) or write elsewhere is passed over, as the runner does
// that on purpose.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

// True when the script only does what a fuzz run can afford and keeps its
// files in the working folder.
bool affordable(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  // Frames the whole script may step, at the run's 0.05 s a frame: a short
  // number can still be a long time ("9E5").
  double frames = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string cmd, arg;
    words >> cmd;
    if (cmd == "autoplay") return false;
    if (cmd == "frames" || cmd == "seconds") {
      words >> arg;
      const double n = std::strtod(arg.c_str(), nullptr);
      if (!(n >= 0)) continue;  // refused by the runner itself
      frames += cmd == "frames" ? n : n / 0.05;
      if (frames > 20000) return false;
    }
    if (cmd.rfind("dump-", 0) == 0 &&
        (line.find('/') != std::string::npos || line.find("..") != std::string::npos)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    pindora::setLogSink([](pindora::LogLevel, const std::string&) {});
    std::string pattern = (fs::temp_directory_path() / "pindora-fuzz-script-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) abort();
    return true;
  }();
  (void)ready;
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (!affordable(script)) return 0;
  pindora::RunnerOptions options;
  options.scene = std::string(PINDORA_SOURCE_DIR) + "/tests/platform/data/format/scene.json";
  options.dt = 0.05f;
  options.width = 320;
  options.height = 240;
  pindora::Runner runner(options);
  std::ostringstream sink;
  if (!runner.start(sink)) abort();  // the scene is ours: it must start
  std::istringstream in(script);
  runner.runScript(in, "fuzz.sim", sink, sink);
  return 0;
}
