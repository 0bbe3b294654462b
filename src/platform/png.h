#pragma once
// PNG encode and decode of textures.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/texture.h"

namespace pindora {

struct PngOptions {
  // Fast settings (zlib level 1, SUB filter) for saves on the frame thread.
  bool fast = false;
};

std::vector<uint8_t> encodePng(const Texture& texture, PngOptions options = {});
// Returns null and fills error on bad data; never throws for bad input.
TexturePtr decodePng(const uint8_t* data, size_t size, std::string* error = nullptr);
TexturePtr loadPng(const std::string& path, std::string* error = nullptr);
// A texture of the file's size and format whose pixels are decoded from the
// file when first accessed. Only the header is checked now; a file that is
// damaged past it gives clear pixels and an error in the log then.
TexturePtr deferPng(const std::string& path, std::string* error = nullptr);
// Writes through a temporary file and a rename, so a failure never leaves a
// half-written file at path.
bool savePng(const Texture& texture, const std::string& path, std::string* error = nullptr,
             PngOptions options = {});

}  // namespace pindora
