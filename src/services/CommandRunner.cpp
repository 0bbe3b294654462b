/*
 * Looks up programs on PATH and runs queued commands on one worker thread. run() adds to the queue
 * and wakes the worker, which takes one command at a time, spawns it, waits for its end and then
 * signals idle. The mutex guards the queue, the flags and the child's process id, and is not held
 * while a program starts or runs.
 */
#include "services/CommandRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

extern char** environ;

namespace pindora {

std::string findOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With start at the very end the entry is empty and skipped, so "/usr/bin:" gives one directory
  // to search.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      // A directory can pass the X_OK test too, so it is ruled out separately.
      if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return "";
}

// worker_ is the last member declared, so the mutex, queue and flags are ready before the thread
// uses them.
SpawnRunner::SpawnRunner() : worker_([this] { work(); }) {}

SpawnRunner::~SpawnRunner() {
  // A reminder queued at the last moment should still be set; a program that
  // hangs must not keep the game from closing.
  if (!waitIdle(3000)) {
    std::lock_guard lock(mutex_);
    if (child_ > 0) kill(child_, SIGKILL);
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void SpawnRunner::run(Command command) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
  }
  wake_.notify_all();
}

bool SpawnRunner::waitIdle(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return queue_.empty() && !busy_; });
}

void SpawnRunner::work() {
  for (;;) {
    Command command;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      command = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock that takes the command off the queue, or waitIdle could report
      // idle with this command still to run.
      busy_ = true;
    }
    std::vector<char*> argv;
    // The pointers lead into command's own strings, which live until the end of this pass.
    for (auto& a : command.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::string name = command.argv.empty() ? "" : command.argv[0];
    int err = command.argv.empty()
                  ? EINVAL
                  : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
      if (!command.mayFail) logWarning("cannot run " + name + ": " + std::strerror(err));
    } else {
      {
        std::lock_guard lock(mutex_);
        child_ = pid;
      }
      int status = 0;
      // A signal can interrupt the wait; it is taken up again so that the child is reaped.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      {
        std::lock_guard lock(mutex_);
        child_ = 0;
      }
      bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!ok && !command.mayFail) {
        logWarning(name + (WIFEXITED(status)
                               ? " ended with status " + std::to_string(WEXITSTATUS(status))
                               : std::string(" was stopped by a signal")));
      }
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace pindora
