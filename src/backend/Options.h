#pragma once
// The command line of the desktop game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pindora {

struct GameOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string store;  // empty: the player's store in the data folder
  std::string scene;  // empty: the game's own scene
  std::optional<uint64_t> seed;
  int frames = 0;          // > 0: run that many frames and exit
  std::string screenshot;  // with frames: the last frame as PNG
  bool fps = false;
  bool ads = true;        // --no-ads turns the house advertisements off
  bool stats = false;     // print what the events log holds, then exit
  bool autoplay = false;  // the bot plays the current picture through the pointer
  bool help = false;
  bool version = false;
};

// Returns false with a one-line message naming the bad argument.
bool parseGameArgs(const std::vector<std::string>& args, GameOptions& options, std::string& error);
extern const char* const kGameUsage;

}  // namespace pindora
