/*
 * Finds an installed font by exact, case-sensitive file name: loads a fontconfig configuration of
 * its own, lists the path of each font it knows and returns the first whose last component
 * matches, or an empty string.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace pindora {

std::string systemFontFile(const std::string& fileName) {
  if (fileName.empty()) return "";
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return "";
  std::string found;
  FcPattern* any = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
  if (FcFontSet* fonts = FcFontList(config, any, fields)) {
    for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
          std::filesystem::path(reinterpret_cast<const char*>(file)).filename() == fileName) {
        // The pattern owns this string, so it is copied before the font set is destroyed.
        found = reinterpret_cast<const char*>(file);
      }
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(fields);
  FcPatternDestroy(any);
  FcConfigDestroy(config);
  return found;
}

}  // namespace pindora
