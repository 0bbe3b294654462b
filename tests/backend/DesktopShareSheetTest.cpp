// Sharing on the desktop: the opener gets the file as one argument with no
// shell between, the frame does not wait for it, and without an opener the
// log says where the file is.

#include "backend/DesktopShareSheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/log.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool waitFor(const fs::path& p) {
  for (int i = 0; i < 200 && !fs::exists(p); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return fs::exists(p);
}

TEST(DesktopShareSheet, OpensTheFileWithoutAShellAndWithoutWaiting) {
  const fs::path dir = fs::path(BACKEND_TEST_OUT) / "share-opener";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // An opener that records its arguments, one a line, then holds on until told.
  const fs::path opener = dir / "opener";
  std::ofstream(opener) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (dir / "args").string()
                        << ".part'\n"
                           "mv '"
                        << (dir / "args.part").string() << "' '" << (dir / "args").string()
                        << "'\n"
                           "while [ ! -e '"
                        << (dir / "go").string() << "' ]; do sleep 0.02; done\n";
  fs::permissions(opener, fs::perms::owner_all);
  // Quotes, a semicolon and a command substitution stay plain characters.
  const std::string file =
      dir.string() + "/Photo 'Score'; $(touch " + (dir / "pwned").string() + ").png";

  DesktopShareSheet sheet(opener.string());
  sheet.share(file, "", "");
  const pid_t child = sheet.lastChild();
  ASSERT_GT(child, 0);
  ASSERT_TRUE(waitFor(dir / "args"));
  EXPECT_EQ(readAll(dir / "args"), file + "\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // Still running: share() came back without waiting for it.
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);
  std::ofstream(dir / "go") << "";
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DesktopShareSheet, WithoutAnOpenerTheLogSaysWhereTheFileIs) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& text) { lines.push_back(text); });
  DesktopShareSheet sheet("pindora-no-such-opener");
  sheet.share("/tmp/cache/pindora/PhotoScore.png", "", "");
  setLogSink({});
  EXPECT_EQ(sheet.lastChild(), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/tmp/cache/pindora/PhotoScore.png"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace pindora
