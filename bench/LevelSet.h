#pragma once
// A set of n levels for the content benchmarks: copies of the game's own
// level folders in turn, renamed to sort as 01-..., so that ten and thirty
// levels hold the same kind of pictures and compare per level.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pindora::bench {

inline bool copyLevels(const std::filesystem::path& from, const std::filesystem::path& to, int n) {
  namespace fs = std::filesystem;
  std::vector<fs::path> own;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (fs::exists(e.path() / "level.json")) own.push_back(e.path());
  }
  if (own.empty()) return false;
  std::sort(own.begin(), own.end());
  fs::create_directories(to, ec);
  for (int i = 0; i < n; ++i) {
    const fs::path& source = own[static_cast<size_t>(i) % own.size()];
    std::string name = source.filename().string();
    const size_t dash = name.find('-');
    char number[16];
    std::snprintf(number, sizeof number, "%02d", i + 1);
    name = number + (dash == std::string::npos ? "-" + name : name.substr(dash));
    fs::copy(source, to / name, fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  return true;
}

}  // namespace pindora::bench
