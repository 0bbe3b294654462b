#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/log.h"

namespace pindora {

namespace fs = std::filesystem;

namespace {

// Free variants of one name: beyond this a folder is not plausibly ours.
constexpr int kMaxVariants = 1000;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string errnoText(int err) {
  return std::strerror(err);
}

std::string folderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

std::string join(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

// name, then "stem-2.ext", "stem-3.ext", ...
std::string variant(const std::string& name, int n) {
  if (n == 1) return name;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

// A fresh file of our own beside the target: O_EXCL and O_NOFOLLOW, so a
// name planted there beforehand is never written through. Hidden, so a file
// manager does not show it for the moment it exists.
int openTemporary(const std::string& folder, std::string& tmp, int& err) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = join(folder,
               ".pindora-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  err = errno;
  return -1;
}

// 0, or the errno of the failing write.
int writeAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// 0, or the errno of the first failing step; closes fd either way.
int syncClose(int fd, int err) {
  // Without the sync a power loss after the rename can leave an empty file.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int writeSyncClose(int fd, std::span<const uint8_t> bytes) {
  return syncClose(fd, writeAll(fd, bytes.data(), bytes.size()));
}

int copyAll(int in, int out) {
  uint8_t buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int err = writeAll(out, buf, static_cast<size_t>(n))) return err;
  }
}

// Makes a rename into the folder durable. Some file systems cannot sync a
// folder; the file itself is synced already, so that is no error.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Renames from to the first of candidate(1), candidate(2), ... that is free,
// without replacing anything. Returns 0 or an errno (EXDEV when from is on
// another file system).
template <class Candidate>
int renameToFree(const std::string& from, Candidate&& candidate, std::string& to) {
  for (int n = 1; n <= kMaxVariants; ++n) {
    to = candidate(n);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The file system has no no-replace rename: a hard link fails on a taken
    // name just the same.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return errno;
    // Nor links (FAT): look, then rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) continue;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  return EEXIST;
}

// Gives from the first free variant of name in folder.
int publish(const std::string& from, const std::string& folder, const std::string& name,
            std::string& to) {
  return renameToFree(
      from, [&](int n) { return join(folder, variant(name, n)); }, to);
}

}  // namespace

std::string notReplaceable(const std::string& path) {
  struct stat st;
  // Missing, or a parent that is not there: the write reports that itself.
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
  if (S_ISSOCK(st.st_mode)) return "is a socket";
  return "is not a regular file";
}

bool writeFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                        std::string* error) {
  auto refuse = [&](const std::string& why) {
    setError(error, path + ": " + why + ", not a regular file; left as it is");
    return false;
  };
  if (std::string why = notReplaceable(path); !why.empty()) return refuse(why);
  const std::string folder = folderOf(path);
  std::string tmp;
  int err = 0;
  int fd = openTemporary(folder, tmp, err);
  if (fd < 0) {
    setError(error, path + ": cannot create a temporary file in " + folder + ": " + errnoText(err));
    return false;
  }
  if ((err = writeSyncClose(fd, bytes)) != 0) {
    ::unlink(tmp.c_str());
    setError(error, path + ": cannot write: " + errnoText(err));
    return false;
  }
  // Again: something may have been put there while we wrote.
  if (std::string why = notReplaceable(path); !why.empty()) {
    ::unlink(tmp.c_str());
    return refuse(why);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    setError(error, path + ": cannot rename " + tmp + " into place: " + errnoText(err));
    return false;
  }
  syncFolder(folder);
  return true;
}

bool readFileBytes(const std::string& path, int64_t maxBytes, const std::string& kind,
                   std::vector<uint8_t>& bytes, std::string* error) {
  // Non-blocking, so that a FIFO given as the file is refused, not waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    setError(error, path + ": cannot open: " + errnoText(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    const int err = errno;
    ::close(fd);
    setError(error, path + (S_ISDIR(st.st_mode)    ? ": is a folder, not a " + kind + " file"
                            : !S_ISREG(st.st_mode) ? ": is not a regular file"
                            : st.st_size > maxBytes
                                ? ": is larger than the " + std::to_string(maxBytes >> 20) +
                                      " MB a " + kind + " may be"
                                : ": cannot read: " + errnoText(err)));
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      setError(error, path + ": cannot read: " + errnoText(err));
      return false;
    }
    if (n == 0) break;
    if (static_cast<int64_t>(bytes.size()) + n > maxBytes) {
      ::close(fd);
      setError(error, path + ": grew beyond the size a " + kind + " may be while being read");
      return false;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

bool ensureFolder(const std::string& folder, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (fs::is_directory(folder)) return true;
  setError(error, folder + ": cannot create the folder: " +
                      (ec ? ec.message() : std::string("something else is in the way")));
  return false;
}

bool writeNewFile(const std::string& folder, const std::string& name,
                  std::span<const uint8_t> bytes, std::string* path, std::string* error,
                  bool syncName) {
  const std::string target = join(folder, name);
  std::string tmp;
  int err = 0;
  int fd = openTemporary(folder, tmp, err);
  if (fd < 0) {
    setError(error, target + ": cannot create a temporary file: " + errnoText(err));
    return false;
  }
  if ((err = writeSyncClose(fd, bytes)) != 0) {
    ::unlink(tmp.c_str());
    setError(error, target + ": cannot write: " + errnoText(err));
    return false;
  }
  std::string to;
  if ((err = publish(tmp, folder, name, to)) != 0) {
    ::unlink(tmp.c_str());
    setError(error, target + ": cannot give the file its name: " + errnoText(err));
    return false;
  }
  if (syncName) syncFolder(folder);
  if (path) *path = to;
  return true;
}

bool moveToFolder(const std::string& file, const std::string& folder, std::string* movedTo,
                  std::string* error) {
  const std::string name = fs::path(file).filename().string();
  auto fail = [&](const std::string& why) {
    setError(error, file + ": cannot move it into " + folder + ": " + why);
    return false;
  };
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return fail(errnoText(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  std::string to;
  int err = publish(file, folder, name, to);
  if (err == EXDEV) {
    // Another file system: a synced copy goes into place before the source goes.
    int in = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return fail("cannot read it: " + errnoText(errno));
    std::string tmp;
    int out = openTemporary(folder, tmp, err);
    if (out < 0) {
      ::close(in);
      return fail("cannot create a temporary file: " + errnoText(err));
    }
    err = syncClose(out, copyAll(in, out));
    ::close(in);
    if (err == 0) err = publish(tmp, folder, name, to);
    if (err != 0) {
      ::unlink(tmp.c_str());
      return fail(errnoText(err));
    }
    if (::unlink(file.c_str()) != 0) {
      // The picture is safe in the folder; the copy left behind only costs space.
      logWarning(file + ": copied to " + to + " but cannot remove it: " + errnoText(errno));
    }
  } else if (err != 0) {
    return fail(errnoText(err));
  }
  syncFolder(folder);
  if (movedTo) *movedTo = to;
  return true;
}

std::string fileTimeStamp(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

bool moveAsideBroken(const std::string& path, std::chrono::system_clock::time_point time,
                     std::string* movedTo, std::string* error) {
  const std::string base = path + ".broken-" + fileTimeStamp(time);
  std::string to;
  const int err = renameToFree(
      path, [&](int n) { return n == 1 ? base : base + "-" + std::to_string(n); }, to);
  if (err != 0) {
    setError(error, "cannot move " + path + " aside: " + errnoText(err));
    return false;
  }
  if (movedTo) *movedTo = to;
  return true;
}

}  // namespace pindora
