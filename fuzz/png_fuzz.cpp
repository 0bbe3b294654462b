// PNG files from the outside, decoded into textures.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  pindora::TexturePtr t = pindora::decodePng(data, size, &error);
  if (t) {
    // Touch every byte, so that a size that does not match the pixels shows.
    unsigned sum = 0;
    for (size_t i = 0; i < t->byteSize(); ++i) sum += t->data()[i];
    volatile unsigned sink = sum;
    (void)sink;
  }
  return 0;
}
