#pragma once
// Fonts of the system by file name, through fontconfig, for a scene whose
// font is not where Debian puts it.

#include <string>

namespace pindora {

// The path of an installed font file named fileName ("DejaVuSans.ttf"), or
// empty when fontconfig knows none.
std::string systemFontFile(const std::string& fileName);

}  // namespace pindora
