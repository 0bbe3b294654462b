// Files written for the player: a PNG save replaces only a missing path or a
// regular file, a failed write leaves the old file whole, new files never
// replace anything, and a move works across file systems.

#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/png.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Deterministic noise, so the PNG cannot shrink below the size limit.
Texture noise(int w, int h) {
  Texture t(w, h, TextureFormat::RGBA8);
  uint32_t x = 12345;
  for (size_t i = 0; i < t.byteSize(); ++i) {
    // A linear congruential step that wraps at 32 bits. Its low bits repeat after short periods,
    // so the top byte is the one used.
    x = x * 1103515245u + 12345u;
    t.data()[i] = static_cast<uint8_t>(x >> 24);
  }
  return t;
}

// Gives each test a fresh folder and removes it afterwards with all that the test left there.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::makeTempDir("pindora-files"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // The directory iterator promises no order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};

TEST_F(Files, SavePngReplacesOnlyAMissingPathOrARegularFile) {
  const Texture picture = noise(8, 8);
  std::ofstream(at("target.txt")) << "keep me";
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
    const char* refusal;                           // empty: the save goes through
  } cases[] = {
      {"missing.png", [](const std::string&) { return true; }, ""},
      {"regular.png", [](const std::string& p) { return !!(std::ofstream(p) << "old"); }, ""},
      {"link.png",
       [&](const std::string& p) { return ::symlink(at("target.txt").c_str(), p.c_str()) == 0; },
       "is a symbolic link"},
      {"dangling.png",
       [&](const std::string& p) { return ::symlink(at("nowhere.png").c_str(), p.c_str()) == 0; },
       "is a symbolic link"},
      {"fifo.png", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
       "is a FIFO"},
      {"folder.png", [](const std::string& p) { return fs::create_directory(p); }, "is a folder"},
      // The null device's numbers; making one needs the right to.
      {"device.png",
       [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "is a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = at(c.name);
    // Making a device usually takes root rights, so a case that cannot be set up is announced and
    // skipped, not failed.
    if (!c.make(path)) {
      std::cout << "  (" << c.name << " cannot be made here: skipped)\n";
      continue;
    }
    struct stat before {};
    // lstat looks at a link itself and not at its target, so even the dangling link counts as
    // existing.
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    std::string error;
    const bool saved = savePng(picture, path, &error);
    if (*c.refusal == 0) {
      ASSERT_TRUE(saved) << error;
      TexturePtr back = loadPng(path, &error);
      ASSERT_TRUE(back) << error;
      EXPECT_EQ(back->width(), 8);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      // Left exactly as it was.
      struct stat after {};
      ASSERT_EQ(::lstat(path.c_str(), &after), 0);
      EXPECT_TRUE(existed);
      EXPECT_EQ(after.st_mode, before.st_mode);
      // The mode holds the kind of file, and the inode would change if a new file had been renamed
      // over the old one.
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }
  // Writing through link.png would have changed this file, and writing through dangling.png would
  // have created the one checked next.
  EXPECT_EQ(readAll(at("target.txt")), "keep me");
  EXPECT_FALSE(fs::exists(at("nowhere.png")));
  // No temporary file stays behind.
  for (const std::string& n : names()) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

TEST_F(Files, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  const std::string path = at("CutePicture.png");
  std::ofstream(path) << "the picture from yesterday";
  // A file-size limit makes the write fail partway, as a full disk would.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // back afterwards.
  small.rlim_cur = 1000;
  // By default this signal ends the process when the limit is hit. Ignored, it lets the write
  // return an error that savePng can report.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // 64 x 64 pixels of 4 bytes are 16384 bytes of noise, which no compression brings under the
  // limit of 1000.
  const bool saved = savePng(noise(64, 64), path, &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);

  // Checks wait until the limit and the signal handler are restored, as both hold for the whole
  // process and would affect every later write.
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(readAll(path), "the picture from yesterday");
  // The old picture alone is left, so the half-written data was cleaned up too.
  EXPECT_EQ(names(), std::vector<std::string>{"CutePicture.png"});
}

TEST_F(Files, NewFilesTakeTheNextFreeNameAndReplaceNothing) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  // A link at the name counts as taken, even when it leads nowhere.
  ASSERT_EQ(::symlink(at("elsewhere").c_str(), at("shot-2.png").c_str()), 0);
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"shot.png", "shot.png"}, {"shot.png", "shot-3.png"}, {"shot.png", "shot-4.png"},
      {"notes", "notes"},       {"notes", "notes-2"},       {".hidden", ".hidden"},
      {".hidden", ".hidden-2"}, {"a.b.png", "a.b.png"},     {"a.b.png", "a.b-2.png"},
  };
  // The order matters, as each case finds the files of those before it. The second shot.png meets
  // shot.png and the link shot-2.png, so it becomes shot-3.png. The number goes before the last
  // extension only, giving a.b-2.png, and a leading dot starts no extension, giving .hidden-2.
  for (const Case& c : cases) {
    std::string path, error;
    ASSERT_TRUE(writeNewFile(dir_, c.name, bytes, &path, &error)) << error;
    EXPECT_EQ(path, at(c.expected));
    EXPECT_EQ(readAll(path), std::string("\x01\x02\x03"));
  }
  EXPECT_TRUE(fs::is_symlink(at("shot-2.png")));
  // The dangling link was neither replaced nor written through.
  EXPECT_FALSE(fs::exists(at("elsewhere")));

  std::string error;
  EXPECT_FALSE(writeNewFile(at("no-such-folder"), "x.png", bytes, nullptr, &error));
  EXPECT_NE(error.find(at("no-such-folder")), std::string::npos) << error;
}

TEST_F(Files, MoveKeepsWhatIsThereAndWorksAcrossFileSystems) {
  const std::string into = at("Pictures");
  ASSERT_TRUE(ensureFolder(into, nullptr));
  std::ofstream(into + "/pic.png") << "older";
  std::ofstream(at("pic.png")) << "newer";
  std::string moved, error;
  ASSERT_TRUE(moveToFolder(at("pic.png"), into, &moved, &error)) << error;
  EXPECT_EQ(moved, into + "/pic-2.png");
  EXPECT_EQ(readAll(into + "/pic.png"), "older");
  EXPECT_EQ(readAll(moved), "newer");
  EXPECT_FALSE(fs::exists(at("pic.png")));

  // A folder that cannot be: the file stays where it was.
  std::ofstream(at("blocker")) << "a file, not a folder";
  std::ofstream(at("stay.png")) << "stay";
  // A folder cannot be made below a regular file, so this fails whatever rights the test runs
  // with.
  EXPECT_FALSE(ensureFolder(at("blocker/Pindora"), &error));
  EXPECT_NE(error.find(at("blocker/Pindora")), std::string::npos) << error;
  EXPECT_FALSE(moveToFolder(at("stay.png"), at("blocker"), &moved, &error));
  EXPECT_NE(error.find(at("stay.png")), std::string::npos) << error;
  EXPECT_EQ(readAll(at("stay.png")), "stay");

  // Shared memory is another file system on most machines: copy, sync, link.
  struct stat here {
  }, shm{};
  // Equal device numbers mean one file system, where a plain rename would do and the copying path
  // would go untested.
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system to move across";
  }
  std::string other = "/dev/shm/pindora-files-XXXXXX";
  // mkdtemp writes the real name over the X characters, so it needs the string's own buffer, and
  // other names the new folder afterwards.
  ASSERT_NE(mkdtemp(other.data()), nullptr);
  std::ofstream(other + "/far.png") << "from afar";
  std::ofstream(into + "/far.png") << "already here";
  const bool ok = moveToFolder(other + "/far.png", into, &moved, &error);
  // Noted before the cleanup deletes the evidence. The cleanup itself comes before the ASSERT,
  // which leaves the test on failure and would leave the folder behind in shared memory.
  const bool sourceGone = !fs::exists(other + "/far.png");
  fs::remove_all(other);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(moved, into + "/far-2.png");
  EXPECT_EQ(readAll(moved), "from afar");
  EXPECT_EQ(readAll(into + "/far.png"), "already here");
  EXPECT_TRUE(sourceGone);
  for (const auto& e : fs::directory_iterator(into)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST(FileTimeStamp, IsTheLocalTimeAsOneSafeName) {
  const char* old = getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. After that, old only tells
  // whether the variable was set at all.
  const std::string saved = old ? old : "";
  const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1798104605));
  struct Case {
    const char* tz;
    const char* expected;
  } cases[] = {{"UTC0", "2026-12-24_09-30-05"},
               {"IST-5:30", "2026-12-24_15-00-05"},
               {"PST8", "2026-12-24_01-30-05"}};
  // The sign in a POSIX TZ counts westwards: IST-5:30 is ahead of UTC, so 09:30:05 becomes
  // 15:00:05, and PST8 is behind it, giving 01:30:05.
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // Makes the C library take up the changed TZ before the local time is worked out.
    tzset();
    const std::string stamp = fileTimeStamp(t);
    EXPECT_EQ(stamp, c.expected) << c.tz;
    EXPECT_EQ(stamp.find_first_not_of("0123456789-_"), std::string::npos) << stamp;
  }
  old ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  tzset();
}

TEST_F(Files, MovingAsideNeverReplacesAnEarlierOne) {
  const std::string path = at("resume.bin");
  // At the same time, so both would take the same name.
  const auto now = std::chrono::system_clock::now();
  std::string a, b;
  std::ofstream(path) << "first";
  ASSERT_TRUE(moveAsideBroken(path, now, &a, nullptr));
  // The first move took the file away, so the path is free to be written again.
  std::ofstream(path) << "second";
  ASSERT_TRUE(moveAsideBroken(path, now, &b, nullptr));
  EXPECT_NE(a, b);
  EXPECT_FALSE(fs::exists(path));
  std::ifstream ina(a), inb(b);
  std::string sa, sb;
  ina >> sa;
  inb >> sb;
  EXPECT_EQ(sa, "first");
  EXPECT_EQ(sb, "second");
}

}  // namespace
}  // namespace pindora
