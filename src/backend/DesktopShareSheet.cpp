#include "backend/DesktopShareSheet.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/log.h"
#include "services/CommandRunner.h"

extern char** environ;

namespace pindora {

namespace {

// The executable file for name: as given when it holds a '/', else the
// first one on PATH; empty when there is none.
std::string findProgram(const std::string& name) {
  if (name.find('/') == std::string::npos) return findOnPath(name);
  struct stat st;
  const bool runnable =
      ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
  return runnable ? name : "";
}

}  // namespace

DesktopShareSheet::DesktopShareSheet(std::string opener) : opener_(std::move(opener)) {}

DesktopShareSheet::~DesktopShareSheet() {
  // Openers that still run (a viewer, say) are the player's now: left alone.
  reap();
}

void DesktopShareSheet::share(const std::string& file, const std::string&, const std::string&) {
  reap();
  const std::string program = findProgram(opener_);
  if (program.empty()) {
    logInfo("the picture to share is " + file + " (no " + opener_ + " to open it)");
    return;
  }
  // A name starting with '-' would read as an option.
  std::string arg = !file.empty() && file[0] == '-' ? "./" + file : file;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), arg.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Our store, sockets and GPU handles are none of its business.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Its own session: a Ctrl-C meant for the game does not close the viewer.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    logWarning("cannot start " + program + " to open " + file + ": " + std::strerror(rc));
    return;
  }
  children_.push_back(pid);
  logInfo("sharing " + file + ": opened with " + program);
}

void DesktopShareSheet::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0) return false;
    if (r == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      logWarning("the program opening a shared picture failed with exit code " +
                 std::to_string(WEXITSTATUS(status)));
    }
    return true;
  });
}

void DesktopMediaIndex::announce(const std::string& file, const std::string&) {
  logInfo("picture saved to " + file);
}

}  // namespace pindora
