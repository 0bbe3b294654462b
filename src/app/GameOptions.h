#pragma once
// The command line of the desktop game.

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace pindora {

// The store, when not given, is the player's own in the data folder.
struct GameOptions : SharedOptions {
  bool fullscreen = false;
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
