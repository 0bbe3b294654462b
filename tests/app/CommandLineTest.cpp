// The command lines of pindora and pindora-sim: each program's own options,
// and the options they share, which one parser reads alike for both.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/Runner.h"

namespace pindora {
namespace {

using ::testing::HasSubstr;

// Mixes options that take a value with bare switches in one line, so a switch that swallowed its
// neighbour would show up as a wrong field. --screenshot comes with --frames because the parser
// refuses it alone.
TEST(GameOptions, ReadsTheCommandLine) {
  GameOptions o;
  std::string error;
  ASSERT_TRUE(
      parseGameArgs({"--width", "800", "--height", "600", "--fullscreen", "--seed", "7", "--scene",
                     "s.json", "--store", "x.db", "--frames", "5", "--screenshot", "out.png",
                     "--fps", "--no-ads", "--stats", "--version"},
                    o, error))
      << error;
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.scene, "s.json");
  EXPECT_EQ(o.store, "x.db");
  EXPECT_EQ(o.frames, 5);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_TRUE(o.fps);
  // The one switch here that clears its field instead of setting it.
  EXPECT_FALSE(o.ads);
  EXPECT_TRUE(o.stats);
  EXPECT_TRUE(o.version);
  // Not on the command line: a switch left out must stay off.
  EXPECT_FALSE(o.help);
}

// The whole message is compared, not a part of it. The second case is refused although its option
// has a value, because it lacks its partner; in the third the value is missing at the very end of
// the line.
TEST(GameOptions, RejectsBadArgumentsNamingThem) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frames", "-3"}, "--frames needs a whole number of frames from 1 up, not '-3'"},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N to say which frame"},
      {{"--fps", "--frames"}, "--frames needs a value"},
  };
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    // The label is the first argument, so a failure in the third case is reported under --fps.
    EXPECT_FALSE(parseGameArgs(c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.message);
  }
}

TEST(SimOptions, ReadsTheCommandLine) {
  RunnerOptions o;
  std::string error;
  // The runner's parser hands help and version back beside the options, not as fields of them.
  bool help = false, version = false;
  ASSERT_TRUE(parseRunnerArgs({"--scene", "a.json", "--seed", "7", "--dt", "0.02", "--width", "640",
                               "--height", "480", "--script", "-", "--store", "s.db", "-h"},
                              o, error, help, version))
      << error;
  EXPECT_EQ(o.scene, "a.json");
  EXPECT_EQ(o.seed, 7u);
  // 0.02 has no exact binary form, so the comparison allows a few units in the last place.
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.store, "s.db");
  EXPECT_TRUE(help);
  EXPECT_FALSE(version);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--dt", "0"}, "--dt needs seconds from 0.001 to 1, not '0'"},
      {{"--dt", "1e-30"}, "--dt needs seconds from 0.001 to 1"},  // ran for ever
      {{"--autoplay-all", "--script", "s.sim"}, "--autoplay-all plays by itself"},
      {{"--pictures", "out"}, "--pictures keeps what --autoplay-all painted; give both"},
  };
  for (const Case& c : cases) {
    // Fresh options for each case: an --autoplay-all left over from the third would satisfy what
    // the fourth, --pictures alone, must be refused for.
    RunnerOptions fresh;
    EXPECT_FALSE(parseRunnerArgs(c.args, fresh, error, help, version)) << c.args[0];
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

// The options both programs take fail with the same one-line message in each.
TEST(SharedOptions, BothProgramsReadThemAlike) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Messages are matched in part, since some leave out the end. 0 and 16385 lie just outside the
  // range 1 to 16384, and 1x begins with a digit, so a parser that stopped at the first bad
  // character would accept it as 1.
  const Case cases[] = {
      {{"--scene"}, "--scene needs a value"},
      {{"--store", ""}, "--store needs a value"},  // an unset shell variable
      {{"--seed", "-3"}, "--seed needs a whole number from 0 up, not '-3'"},
      {{"--seed", "1x"}, "--seed needs a whole number from 0 up, not '1x'"},
      {{"--width", "wide"}, "--width needs a whole number of"},
      {{"--height", "0"}, "--height needs a whole number of"},
      {{"--width", "16385"}, "from 1 to 16384, not '16385'"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
  };
  for (const Case& c : cases) {
    GameOptions game;
    RunnerOptions sim;
    std::string gameError, simError;
    bool help = false, version = false;
    EXPECT_FALSE(parseGameArgs(c.args, game, gameError)) << c.args[0];
    EXPECT_FALSE(parseRunnerArgs(c.args, sim, simError, help, version)) << c.args[0];
    EXPECT_THAT(gameError, HasSubstr(c.message));
    EXPECT_THAT(simError, HasSubstr(c.message));
    EXPECT_EQ(gameError.find('\n'), std::string::npos) << gameError;
  }
  GameOptions game;
  RunnerOptions sim;
  std::string error;
  bool help = false, version = false;
  // Options known to both parsers, since an unknown one would make either of them fail.
  const std::vector<std::string> args = {"--width", "800", "--seed", "9", "--version"};
  ASSERT_TRUE(parseGameArgs(args, game, error)) << error;
  ASSERT_TRUE(parseRunnerArgs(args, sim, error, help, version)) << error;
  // Compared with each other, as the tests above already pin the values themselves.
  EXPECT_EQ(game.width, sim.width);
  EXPECT_EQ(game.seed, sim.seed);
  EXPECT_TRUE(game.version && version);
}

}  // namespace
}  // namespace pindora
