#pragma once
// Sharing on a desktop: the file opens in the desktop's default program for
// it (xdg-open), where the player sees it and can pass it on. Without such a
// program the log says where the file is. The desktop's media index is its
// file manager, which finds new files by itself: that provider only logs.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/services.h"

namespace pindora {

class DesktopShareSheet : public ShareSheet {
 public:
  // opener: the program that opens a file, looked up on PATH unless it
  // holds a '/'.
  explicit DesktopShareSheet(std::string opener = "xdg-open");
  ~DesktopShareSheet() override;
  DesktopShareSheet(const DesktopShareSheet&) = delete;
  DesktopShareSheet& operator=(const DesktopShareSheet&) = delete;

  // Starts the opener with the file as its one argument, no shell between,
  // and returns at once; the desktop has no place for subject and text.
  void share(const std::string& file, const std::string& subject, const std::string& text) override;
  // The last opener started, or 0.
  pid_t lastChild() const { return children_.empty() ? 0 : children_.back(); }

 private:
  // Collects openers that have ended, without waiting for the others.
  void reap();
  std::string opener_;
  std::vector<pid_t> children_;
};

class DesktopMediaIndex : public MediaIndex {
 public:
  void announce(const std::string& file, const std::string& mimeType) override;
};

}  // namespace pindora
