// pindora-levelbuild <level sources> <content output>: renders every level
// folder and writes levels.json; exits 1 after listing every bad level.
// pindora-levelbuild --contact-sheet <content output> <pictures> <sheet.png>:
// lays the finished pictures pindora-sim kept out in one grid.
#include <iostream>
#include <string>

#include "ContactSheet.h"
#include "LevelBuild.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--contact-sheet") {
    try {
      levelbuild::writeContactSheet(argv[2], argv[3], argv[4]);
    } catch (const levelbuild::LevelError& e) {
      std::cerr << "levelbuild: error: " << e.what() << "\n";
      return 1;
    }
    std::cout << "levelbuild: contact sheet written to " << argv[4] << "\n";
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: pindora-levelbuild <content/levels> <content build dir>\n"
                 "       pindora-levelbuild --contact-sheet <content build dir> <pictures dir> "
                 "<sheet.png>\n";
    return 2;
  }
  const std::vector<std::string> errors = levelbuild::buildAll(argv[1], argv[2]);
  for (const std::string& e : errors) std::cerr << "levelbuild: error: " << e << "\n";
  return errors.empty() ? 0 : 1;
}
