#include "gallery/PictureText.h"

#include <array>
#include <cstring>

#include "platform/png.h"

namespace pindora {

namespace {

// Each byte's digits followed by the blank, padded to four characters, so
// the writer copies a fixed four and steps by the real length.
struct Piece {
  char text[4];
  uint8_t length;  // digits and the blank
};

constexpr std::array<Piece, 256> makePieces() {
  std::array<Piece, 256> table{};
  for (int b = 0; b < 256; ++b) {
    Piece& p = table[b];
    int n = 0;
    if (b >= 100) p.text[n++] = static_cast<char>('0' + b / 100);
    if (b >= 10) p.text[n++] = static_cast<char>('0' + b / 10 % 10);
    p.text[n++] = static_cast<char>('0' + b % 10);
    p.text[n++] = ' ';
    p.length = static_cast<uint8_t>(n);
  }
  return table;
}

constexpr std::array<Piece, 256> kPieces = makePieces();

}  // namespace

std::string writePictureText(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  size_t length = 0;
  for (uint8_t b : bytes) length += kPieces[b].length;
  // Room for the last fixed-size copy; the final blank is cut off below.
  std::string out(length + 3, ' ');
  char* p = out.data();
  for (uint8_t b : bytes) {
    std::memcpy(p, kPieces[b].text, 4);
    p += kPieces[b].length;
  }
  out.resize(length - 1);
  return out;
}

bool readPictureText(std::string_view text, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  auto fail = [&](size_t piece, const char* why) {
    out.clear();
    if (error) *error = "piece " + std::to_string(piece + 1) + " " + why;
    return false;
  };
  // A byte takes at least two characters of text, its digit and a blank.
  out.reserve(text.size() / 2 + 1);
  const char* p = text.data();
  const char* const end = p + text.size();
  for (size_t piece = 0;; ++piece) {
    unsigned value = 0;
    int digits = 0;
    for (; p < end && *p != ' '; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - '0';
      if (d > 9) return fail(piece, "is not a number");
      if (++digits > 3) return fail(piece, "is not a number from 0 to 255");
      value = value * 10 + d;
    }
    if (digits == 0) return fail(piece, "is empty");
    if (value > 255) return fail(piece, "is not a number from 0 to 255");
    out.push_back(static_cast<uint8_t>(value));
    if (p == end) return true;
    ++p;  // the blank
  }
}

std::string encodePictureText(const Texture& picture) {
  PngOptions fast;
  fast.fast = true;
  return writePictureText(encodePng(picture, fast));
}

TexturePtr decodePictureText(std::string_view text, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readPictureText(text, bytes, &why)) {
    if (error) *error = "not a picture text: " + why;
    return nullptr;
  }
  TexturePtr t = decodePng(bytes.data(), bytes.size(), &why);
  if (!t && error) *error = why;
  return t;
}

}  // namespace pindora
