/*
 * Turns the desktop game's arguments into GameOptions and holds the help text. parseGameArgs
 * builds a table that points into the options, lets CommandLine::parse write through it, then
 * checks the one rule that joins two options. When it returns false, some options may already be
 * changed.
 */
#include "app/GameOptions.h"

#include <cstdint>

namespace pindora {

// Written by hand: an option added to parseGameArgs shows up in --help only when it is added here
// too.
const char* const kGameUsage =
    "Usage: pindora [options]\n"
    "  --width N, --height N   window size in points (default 1280 x 720)\n"
    "  --fullscreen            start in full screen (F11 toggles)\n"
    "  --store FILE            the progress store (default: the user's data folder;\n"
    "                          with --frames a fresh one in memory)\n"
    "  --scene FILE            the scene file to play (default: the game's own)\n"
    "  --seed N                seed for chance\n"
    "  --fps                   show the frame rate\n"
    "  --no-ads                never show the house advertisements (the settings\n"
    "                          panel has a switch for them too)\n"
    "  --stats                 print a summary of what was played on this computer\n"
    "                          (from events.jsonl beside the store) and exit\n"
    "  --autoplay              let the bot colour the picture (starts it from the menu)\n"
    "  --frames N              run N frames, then exit\n"
    "  --screenshot FILE       with --frames: write the last frame as PNG\n"
    "  --help, --version\n"
    "Keys: Esc goes back, Ctrl+Z takes back a stroke, F11 full screen, F12\n"
    "saves a screenshot into the pictures folder.\n";

bool parseGameArgs(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  CommandLine line;
  line.shared(o, "points");
  line.flag("--fullscreen", o.fullscreen);
  line.flag("--fps", o.fps);
  line.flag("--no-ads", o.ads, false);
  line.flag("--stats", o.stats);
  line.flag("--autoplay", o.autoplay);
  // The range starts at 1, so a 0 in frames means that the option was not given; the check below
  // relies on it.
  line.whole("--frames", o.frames, 1, INT32_MAX, "frames");
  line.text("--screenshot", o.screenshot);
  if (!line.parse(args, error)) return false;
  o.help = line.help();
  o.version = line.version();
  if (!o.screenshot.empty() && o.frames == 0) {
    error = "--screenshot needs --frames N to say which frame";
    return false;
  }
  return true;
}

}  // namespace pindora
