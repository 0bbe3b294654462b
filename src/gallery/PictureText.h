#pragma once
// The text form of a saved picture: the bytes of its PNG file as unsigned
// decimal numbers (no sign, no leading zeros) joined by exactly one blank,
// so every picture text begins "137 80 78 71 13 10 26 10". It is the value
// of a "pictureCode" key in the store.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/texture.h"

namespace pindora {

// The decimal text of bytes; empty bytes give an empty text.
std::string writePictureText(std::span<const uint8_t> bytes);
// Splits text at every blank and reads each piece as a byte 0 to 255. An
// empty piece, a non-digit or a value above 255 is an error: returns false
// with error naming the piece's position, and out is left empty.
bool readPictureText(std::string_view text, std::vector<uint8_t>& out, std::string* error);

// The picture's PNG encoding as text. Fast PNG settings: a save runs on the
// frame thread, and the text grows with the PNG either way.
std::string encodePictureText(const Texture& picture);
// The picture a text holds; null with error when it does not parse or its
// bytes are not a PNG.
TexturePtr decodePictureText(std::string_view text, std::string* error);

}  // namespace pindora
