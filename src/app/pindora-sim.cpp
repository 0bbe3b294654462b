// pindora-sim: loads a scene headless, drives it with a script of commands
// and dumps what it did, or plays every level with --autoplay-all. See
// kRunnerUsage for the commands.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "platform/files.h"
#include "platform/version.h"

// Turns the arguments into one run and its exit status. The script and the store are checked
// before the Runner exists, so a run refused there never locks or opens the store. Once start()
// has succeeded, the autoplay, a script from standard input or a script file drives the runner, in
// that order of preference; with none of them the scene is only built. A run that gets that far
// ends in finish(), whose result can still change a success into a failure.
int main(int argc, char** argv) {
  using pindora::Runner;
  pindora::RunnerOptions options;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  bool help = false, version = false;
  if (!pindora::parseRunnerArgs(args, options, error, help, version)) {
    std::cerr << "pindora-sim: " << error << "\n";
    return Runner::kBadInput;
  }
  if (help) {
    std::cout << pindora::kRunnerUsage;
    return Runner::kOk;
  }
  if (version) {
    std::cout << "pindora-sim " << pindora::kVersion << "\n";
    return Runner::kOk;
  }
  std::ifstream file;
  if (!options.script.empty() && options.script != "-") {
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux and fail only on reading, so the open test
    // below would not catch it.
    if (std::filesystem::is_directory(options.script, ec)) {
      std::cerr << "pindora-sim: the script " << options.script << " is a folder, not a file\n";
      return Runner::kBadInput;
    }
    file.open(options.script);
    if (!file) {
      std::cerr << "pindora-sim: cannot read the script " << options.script << ": "
                << std::strerror(errno) << "\n";
      return Runner::kBadInput;
    }
  }
  if (options.autoplayAll && !options.store.empty() && std::filesystem::exists(options.store)) {
    std::cerr << "pindora-sim: --autoplay-all starts from a fresh store, and " << options.store
              << " already exists\n";
    return Runner::kBadInput;
  }
  Runner runner(options);
  if (!runner.start(std::cerr)) return Runner::kBadInput;
  int rc = Runner::kOk;
  if (options.autoplayAll) {
    std::string error;
    if (!options.pictures.empty() && !pindora::ensureFolder(options.pictures, &error)) {
      std::cerr << "pindora-sim: --pictures " << error << "\n";
      return Runner::kBadInput;
    }
    rc = pindora::autoplayAll(runner, std::cout, std::cerr, {}, options.pictures);
  } else if (options.script == "-") {
    rc = runner.runScript(std::cin, "<stdin>", std::cout, std::cerr);
  } else if (!options.script.empty()) {
    rc = runner.runScript(file, options.script, std::cout, std::cerr);
  }
  // Writes the store could not take are lost at exit: that is never a success.
  if (!runner.finish(std::cerr) && rc == Runner::kOk) rc = Runner::kNotSaved;
  // finish() stands first in the test above, so the last commit runs even after a failed script. A
  // failed expectation stays 1; only a 0 becomes 3.
  return rc;
}
