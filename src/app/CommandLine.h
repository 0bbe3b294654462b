#pragma once
// One parser for the command lines of both programs: a table of options,
// each a switch or an option with a value and its range, and the options
// they share. Every message is one line that names the option.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pindora {

// What both programs take: the scene, the store, chance and the screen size.
struct SharedOptions {
  std::string scene;  // empty: the game's own scene
  std::string store;  // empty: each program's own default
  std::optional<uint64_t> seed;
  int width = 1280;
  int height = 720;
};

class CommandLine {
 public:
  // --help (and -h) and --version are known to every command line.
  CommandLine();

  // A switch that sets target to value.
  void flag(const std::string& name, bool& target, bool value = true);
  // An option whose value is any text but the empty one.
  void text(const std::string& name, std::string& target);
  // Whole numbers from min to max; what names the unit in the message.
  void whole(const std::string& name, int& target, int min, int max, const std::string& what);
  void whole(const std::string& name, std::optional<uint64_t>& target);
  // Seconds from min to max.
  void seconds(const std::string& name, float& target, float min, float max);
  // --scene, --store, --seed, --width and --height into o.
  void shared(SharedOptions& o, const std::string& sizeUnit);

  // Reads args in order; false with a one-line message at the first bad one.
  bool parse(const std::vector<std::string>& args, std::string& error);
  bool help() const { return help_; }
  bool version() const { return version_; }

 private:
  struct Option {
    std::string name;
    bool takesValue;
    // Takes the value (empty for a switch); false with the message's tail.
    std::function<bool(const std::string& value, std::string& why)> take;
  };
  void add(const std::string& name, bool takesValue,
           std::function<bool(const std::string&, std::string&)> take);
  std::vector<Option> options_;
  bool help_ = false;
  bool version_ = false;
};

}  // namespace pindora
