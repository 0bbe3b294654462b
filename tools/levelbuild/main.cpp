// pindora-levelbuild <level sources> <content output>: renders every level
// folder and writes levels.json; exits 1 after listing every bad level.
#include <iostream>

#include "LevelBuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pindora-levelbuild <content/levels> <content build dir>\n";
    return 2;
  }
  const std::vector<std::string> errors = levelbuild::buildAll(argv[1], argv[2]);
  for (const std::string& e : errors) std::cerr << "levelbuild: error: " << e << "\n";
  return errors.empty() ? 0 : 1;
}
