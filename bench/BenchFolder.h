#pragma once
// A fresh temporary folder for one benchmark, removed with its files after.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pindora::bench {

struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pindora-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

}  // namespace pindora::bench
