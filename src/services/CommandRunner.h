#pragma once
// Runs outside programs by argument vector, never through a shell, so no
// text handed to them can change what runs. Programs run one after another
// on a worker thread: the caller (the frame) never waits for them.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pindora {

class CommandRunner {
 public:
  struct Command {
    std::vector<std::string> argv;  // argv[0]: an absolute path or a name on PATH
    // A failure is expected (stopping what may not exist) and not logged.
    bool mayFail = false;
  };
  virtual ~CommandRunner() = default;
  virtual void run(Command command) = 0;
};

// posix_spawnp on a worker thread. A program that fails or exits non-zero
// gives one log line naming it.
class SpawnRunner : public CommandRunner {
 public:
  SpawnRunner();
  // Waits up to a few seconds for what is queued, then ends what still runs.
  ~SpawnRunner() override;
  SpawnRunner(const SpawnRunner&) = delete;
  SpawnRunner& operator=(const SpawnRunner&) = delete;

  void run(Command command) override;
  // Waits until every queued program has ended; for tests and shutdown.
  // Returns false when that takes longer than the timeout.
  bool waitIdle(int timeoutMs);

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Command> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  int child_ = 0;  // the running program's process id, 0 when none
  std::thread worker_;
};

// The absolute path of a program found on PATH, or empty.
std::string findOnPath(const std::string& name);

}  // namespace pindora
