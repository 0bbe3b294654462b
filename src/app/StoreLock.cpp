#include "app/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pindora {

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool StoreLock::acquire(const std::string& store, std::string& error) {
  if (fd_ >= 0) return true;
  const std::string path = store + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // No lock file beside it means no store there either: opening the store
  // then says what is wrong with its path in the store's own words.
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(fd);
    error = why == EWOULDBLOCK
                ? "Pindora is already running with the store " + store + "; this one stops"
                : "cannot lock " + path + ": " + std::strerror(why);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace pindora
