// The module graph, read from the sources: each folder includes only its own
// layer and the ones below it, SDL and GL stay in the backend, and the
// backend never builds on the programs; and every component type is
// registered by its folder.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lower numbers are lower layers; the same order as src/CMakeLists.txt.
const std::map<std::string, int> kLayer = {
    {"platform", 0}, {"canvas", 1}, {"stencils", 1}, {"rewards", 1}, {"services", 1},
    {"flow", 2},     {"export", 3}, {"gallery", 4},  {"classic", 5},
};

// Why a folder may not include a header of another, or nothing if it may.
std::optional<std::string> forbidden(const std::string& from, const std::string& to) {
  // Comes before the lookup because app is not in kLayer: it may include everything, and every
  // folder may include itself.
  if (from == to || from == "app") return std::nullopt;
  // The target is judged before the source, so backend to app is refused here and never reaches
  // the backend's own rule below.
  if (to == "app") return "only the programs build on src/app";
  if (to == "backend") return "only the programs build on the backend";
  if (from == "backend") {
    if (to == "platform" || to == "services") return std::nullopt;
    return "the backend builds on the engine and the services only";
  }
  // A folder without a layer is refused, not let through, so a new folder has to be entered in
  // kLayer before the layered folders can use it.
  auto f = kLayer.find(from), t = kLayer.find(to);
  if (f == kLayer.end() || t == kLayer.end()) return "a folder missing from the layers: " + to;
  // Only a strictly higher target is refused. Canvas and stencils are both 1 and may include each
  // other, while stencils (1) may not include flow (2).
  if (t->second > f->second) return from + " is a lower layer than " + to;
  return std::nullopt;
}

bool isWindowSystemHeader(const std::string& header) {
  // The whole header name has to match. SDL_image.h fits the first form, which allows no slash,
  // and GLES2/gl2.h fits the one with the optional digit.
  static const std::regex re(R"(^(SDL[^/]*\.h|SDL2/.*|GL/.*|GLES\d?/.*|epoxy/.*|EGL/.*)$)");
  return std::regex_match(header, re);
}

// Walks the tree under src and returns one message, with file and line number, for each forbidden
// include. It reads plain lines and runs no preprocessor, so an include inside an inactive #if
// block counts too.
std::vector<std::string> violations(const fs::path& src) {
  std::vector<std::string> out;
  // Group 1 is the opening quote or angle bracket, group 2 the header. Only blanks may stand
  // before the #, so an include behind // is passed over.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
    const std::string folder = fs::relative(entry.path(), src).begin()->string();
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[2];
      const std::string where =
          fs::relative(entry.path(), src.parent_path()).string() + ":" + std::to_string(n);
      // Has to come before the slash test below, which would skip names such as SDL.h.
      if (isWindowSystemHeader(header) && folder != "backend") {
        out.push_back(where + ": includes " + header + ": SDL and GL belong to the backend");
        continue;
      }
      const size_t slash = header.find('/');
      // Angle brackets mean a system or library header, and a quoted name without a slash names no
      // folder, so neither can cross layers.
      if (m[1] != "\"" || slash == std::string::npos) continue;
      const std::string to = header.substr(0, slash);
      // A first part that is no folder of src is not ours to judge.
      if (!fs::is_directory(src / to)) continue;
      if (auto why = forbidden(folder, to)) {
        out.push_back(where + ": includes " + header + ": " + *why);
      }
    }
  }
  return out;
}

TEST(Layers, NoFolderIncludesAHigherLayer) {
  const std::vector<std::string> found = violations(fs::path(PINDORA_SOURCE_DIR) / "src");
  std::string all;
  // Joined into one text, so a single failed run lists every violation.
  for (const auto& v : found) all += v + "\n";
  EXPECT_TRUE(found.empty()) << all;
}

// The rule itself, on the cases that matter.
TEST(Layers, TheRuleReadsTheOrder) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"stencils", "canvas", true},    {"canvas", "stencils", true},
      {"flow", "stencils", true},      {"stencils", "flow", false},
      {"services", "stencils", true},  {"services", "flow", false},
      {"platform", "services", false}, {"classic", "gallery", true},
      {"gallery", "classic", false},   {"backend", "services", true},
      {"backend", "app", false},       {"backend", "flow", false},
      {"flow", "backend", false},      {"app", "backend", true},
      {"app", "classic", true},
  };
  for (const auto& c : cases) {
    // An empty result means allowed, so the negation turns the answer into the bool of the table.
    EXPECT_EQ(!forbidden(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
  }
  EXPECT_TRUE(isWindowSystemHeader("SDL.h"));
  EXPECT_TRUE(isWindowSystemHeader("epoxy/gl.h"));
  EXPECT_FALSE(isWindowSystemHeader("sqlite3.h"));
}

std::string readFile(const fs::path& p) {
  // A file that cannot be opened gives an empty text, so the searches in it fail and are reported
  // as missing calls.
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each folder's <Folder>Components.cpp calls pindoraRegister_X() for every
// PINDORA_COMPONENT(X) of the folder, and the game's registration calls each
// folder's function: a component left out would be unknown to scene files.
TEST(Registration, EveryComponentIsRegisteredByItsFolder) {
  const fs::path src = fs::path(PINDORA_SOURCE_DIR) / "src";
  const std::string game = readFile(src / "app" / "GameComponents.cpp");
  // With multiline, ^ matches at the start of each line, so a macro that is indented or behind //
  // does not count as a declaration.
  static const std::regex declared(R"(^PINDORA_COMPONENT\((\w+)\))", std::regex::multiline);
  for (const auto& [folder, layer] : kLayer) {
    // The folder flow becomes Flow, which gives FlowComponents.cpp and registerFlowComponents().
    std::string Folder = folder;
    Folder[0] = static_cast<char>(std::toupper(Folder[0]));
    const fs::path list = src / folder / (Folder + "Components.cpp");
    if (!fs::is_directory(src / folder)) continue;
    const std::string listed = fs::exists(list) ? readFile(list) : "";
    const std::string function = "register" + Folder + "Components();";
    bool any = false;
    for (const auto& entry : fs::directory_iterator(src / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string text = readFile(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), declared), end; m != end; ++m) {
        any = true;
        const std::string call = "pindoraRegister_" + (*m)[1].str() + "();";
        // The four blanks pick out a call inside a function body. A declaration such as void
        // pindoraRegister_X(); contains the same text after a single blank and must not pass for a
        // call.
        EXPECT_NE(listed.find("    " + call), std::string::npos)
            << (*m)[1] << " of " << entry.path().filename().string() << " is not registered in "
            << list.lexically_relative(src.parent_path()).string();
      }
    }
    // A folder that declares no component needs no registration function. Where there is one, the
    // two blanks again tell its call from its declaration.
    if (any) {
      EXPECT_NE(game.find("  " + function), std::string::npos)
          << "src/app/GameComponents.cpp does not call " << function;
    }
  }
}

}  // namespace
