/*
 * Turns the argument list into a GameOptions, walking it once from left to right. Options with a
 * value pull in the following argument, and numbers go through one strict parser. The first bad
 * argument ends the parse with a message in error; values stored before it stay in the options.
 * When an option is repeated, the last one wins.
 */
#include "backend/Options.h"

#include <charconv>

namespace pindora {

// The window size quoted here repeats the defaults in GameOptions, so change both together.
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
    "Keys: Esc goes back, F11 full screen, F12 saves a screenshot into the\n"
    "pictures folder.\n";

// Accepts text only if all of it is a number: "12px" stops early, an empty string and an
// overflowing value give an error code. out may already be overwritten when this returns false, as
// with a value below min.
template <class T>
static bool number(const std::string& text, T& out, T min) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= min;
}

bool parseGameArgs(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    // This reference stays on the option's name after value() moves i, so messages can still quote
    // it.
    const std::string& a = args[i];
    // Takes the next argument whatever it starts with, so "--width -5" reaches the range check and
    // gets its message. Advancing i keeps the value from being read as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument after --help still fails.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--fps") {
      o.fps = true;
    } else if (a == "--no-ads") {
      o.ads = false;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--width" || a == "--height") {
      // Parsed into a local so that a size out of range never reaches the options.
      int n = 0;
      if (!value(v)) return false;
      if (!number(v, n, 1) || n > 16384) {
        error = a + " expects a whole number of points from 1 to 16384, not '" + v + "'";
        return false;
      }
      (a == "--width" ? o.width : o.height) = n;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // The minimum of 1 keeps 0 free to mean that --frames was not given.
      if (!number(v, o.frames, 1)) {
        error = "--frames expects a whole number above 0, not '" + v + "'";
        return false;
      }
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!value(v)) return false;
      // The minimum must have the same type as n for the template to deduce T. Zero is a valid
      // seed, distinct from none because o.seed is optional.
      if (!number(v, n, uint64_t{0})) {
        error = "--seed expects a whole number, not '" + v + "'";
        return false;
      }
      o.seed = n;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return false;
    }
  }
  // Checked after the loop so that --screenshot may come before or after --frames.
  if (!o.screenshot.empty() && o.frames == 0) {
    error = "--screenshot needs --frames N to say which frame";
    return false;
  }
  return true;
}

}  // namespace pindora
