#pragma once
// Writing and moving the files a player keeps. A write goes to a temporary
// file in the target folder, is synced and renamed into place, so a failure
// never leaves a half-written file. Only a missing path or a regular file is
// ever replaced: a link, a FIFO, a device or a folder at the path is an error.
// Every failure message names the path and the reason.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pindora {

// Empty when path may be replaced (nothing there, or a regular file);
// otherwise what is in the way, e.g. "is a symbolic link".
std::string notReplaceable(const std::string& path);

// Writes bytes to path, replacing a regular file there.
bool writeFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                        std::string* error);

// Reads a whole regular file of at most maxBytes into bytes. A folder, a
// FIFO or a device is refused without waiting on it; kind names what the
// file should be in the messages ("is a folder, not a PNG file").
bool readFileBytes(const std::string& path, int64_t maxBytes, const std::string& kind,
                   std::vector<uint8_t>& bytes, std::string* error);

// Creates folder and its parents when missing.
bool ensureFolder(const std::string& folder, std::string* error);

// Writes bytes as a new file in folder named name, or, when that is taken,
// name with "-2", "-3", ... before the extension. Never replaces anything.
// Fills path with the file written. The file's bytes are always synced; its
// name need not be when the file moves on at once (a folder sync waits for
// the disk, which a busy disk makes slow).
bool writeNewFile(const std::string& folder, const std::string& name,
                  std::span<const uint8_t> bytes, std::string* path, std::string* error,
                  bool syncName = true);

// Moves file into folder under its own name or the first free variant of it,
// as writeNewFile picks them: a rename on one file system, else a copy that
// is synced and linked into place before the source goes. Never replaces
// anything; on failure the file stays where it was. Fills movedTo.
bool moveToFolder(const std::string& file, const std::string& folder, std::string* movedTo,
                  std::string* error);

// The local date and time as one safe file-name part: "2026-12-24_10-30-05".
std::string fileTimeStamp(std::chrono::system_clock::time_point time);

// Moves a file the game cannot use out of the way, never over another and
// never deleting it: to "<path>.broken-<fileTimeStamp>", or that with "-2",
// "-3", ... after it when taken. Fills movedTo.
bool moveAsideBroken(const std::string& path, std::chrono::system_clock::time_point time,
                     std::string* movedTo, std::string* error);

}  // namespace pindora
