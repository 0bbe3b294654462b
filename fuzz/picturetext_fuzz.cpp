// Picture texts from the store, which a player or a damaged file may have
// changed: reading one must fail cleanly or give bytes that write back to a
// text reading the same bytes, and decoding must never crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/PictureText.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    pindora::setLogSink([](pindora::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  if (pindora::readPictureText(text, bytes, &error)) {
    if (bytes.empty()) abort();
    std::vector<uint8_t> again;
    if (!pindora::readPictureText(pindora::writePictureText(bytes), again, nullptr)) abort();
    if (again != bytes) abort();
  } else if (!bytes.empty() || error.empty()) {
    abort();
  }
  error.clear();
  pindora::TexturePtr t = pindora::decodePictureText(text, &error);
  if (!t && error.empty()) abort();
  return 0;
}
