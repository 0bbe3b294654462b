#pragma once
// A lock held beside a store file for as long as one game runs on it, so
// that a second game on the same store does not overwrite the first one's
// progress. The system drops it when the process ends, however it ends.

#include <string>

namespace pindora {

class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  StoreLock(StoreLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  StoreLock& operator=(StoreLock&& other) noexcept;

  // Takes the lock "<store>.lock". False, with a one-line reason, when
  // another process holds it or the file cannot be made.
  bool acquire(const std::string& store, std::string& error);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace pindora
