// The pictures folder as the user's XDG user-dirs configuration names it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/folders.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

// Points HOME at an empty folder and clears the XDG variables, so the machine's own settings
// cannot change a result. The old values come back after each test; one that was unset is kept as
// nullopt, since it has to be unset again and not set to an empty text.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::makeTempDir("pindora-home");
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_PICTURES_DIR"}) {
      const char* old = getenv(v);
      saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
    }
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_PICTURES_DIR");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  }
  void writeUserDirs(const std::string& text) {
    std::filesystem::create_directories(home_ + "/.config");
    std::ofstream(home_ + "/.config/user-dirs.dirs") << text;
  }
  std::string home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FoldersTest, PicturesFolderFollowsUserDirs) {
  struct Case {
    const char* file;
    std::string expected;  // relative to home unless absolute
  } cases[] = {
      {nullptr, "/Pictures/Pindora"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/Bilder/Pindora"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n",
       "@/srv/pics/Pindora"},
      // Relative or unquoted values are not valid; the default stands.
      {"XDG_PICTURES_DIR=Pictures2\n", "/Pictures/Pindora"},
      {"XDG_PICTURES_DIR=\"relative/dir\"\n", "/Pictures/Pindora"},
      {"XDG_PICTURES_DIR=\"$HOMEX/a\"\n", "/Pictures/Pindora"},
  };
  for (const Case& c : cases) {
    // Removes the file of the case before, so that each case sees its own text or none.
    std::filesystem::remove_all(home_ + "/.config");
    if (c.file) writeUserDirs(c.file);
    // A leading @ marks an absolute result and is cut off. Other expectations get the temporary
    // home put in front.
    std::string want = c.expected[0] == '@' ? c.expected.substr(1) : home_ + c.expected;
    EXPECT_EQ(picturesFolder(), want) << (c.file ? c.file : "(no file)");
  }
}

TEST_F(FoldersTest, ConfigAndCacheHomesMustBeAbsolute) {
  std::string config = home_ + "/cfg";
  std::filesystem::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/P\"\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(picturesFolder(), home_ + "/P/Pindora");
  // A relative value is ignored, so the search goes back to .config under home. No file is there,
  // and the default applies.
  setenv("XDG_CONFIG_HOME", "cfg", 1);
  EXPECT_EQ(picturesFolder(), home_ + "/Pictures/Pindora");

  // The variable in the environment names the folder too, and Pindora is appended to it in the
  // same way.
  setenv("XDG_PICTURES_DIR", "/srv/exported", 1);
  EXPECT_EQ(picturesFolder(), "/srv/exported/Pindora");
  unsetenv("XDG_PICTURES_DIR");

  EXPECT_EQ(cacheFolder(), home_ + "/.cache/pindora");
  setenv("XDG_CACHE_HOME", "/var/tmp/c", 1);
  EXPECT_EQ(cacheFolder(), "/var/tmp/c/pindora");
  // As with the configuration, a relative cache home counts as not set.
  setenv("XDG_CACHE_HOME", "rel", 1);
  EXPECT_EQ(cacheFolder(), home_ + "/.cache/pindora");
}

}  // namespace
}  // namespace pindora
