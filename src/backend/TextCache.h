#pragma once
// Text rendered by SDL2_ttf into GL textures, kept while it is drawn.

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <tuple>

struct _TTF_Font;

namespace pindora {

class TextCache {
 public:
  struct Entry {
    GLuint texture = 0;
    int width = 0;   // pixels
    int height = 0;  // pixels
    int lineHeight = 0;
    uint64_t lastUsed = 0;
    // Never the same for two entries, though GL may reuse a deleted name.
    uint64_t serial = 0;
  };

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // White text with alpha, rows from the top. fontPath empty: DejaVu Sans
  // (bold when asked). wrapWidth 0 breaks at newlines only. Null when the
  // text is empty or the font cannot be opened.
  const Entry* get(const std::string& fontPath, bool bold, int pixelSize, const std::string& text,
                   int wrapWidth, int alignment);
  int lineHeight(const std::string& fontPath, bool bold, int pixelSize);
  // Drops the textures not drawn since the previous call.
  void endFrame();

 private:
  _TTF_Font* font(const std::string& path, int size);
  using Key = std::tuple<std::string, int, std::string, int, int>;
  std::map<Key, Entry> entries_;
  std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
  std::map<std::string, bool> warned_;
  uint64_t frame_ = 1;
  uint64_t nextSerial_ = 1;
  bool ownsTtf_ = false;
};

std::string defaultFontPath(bool bold);

}  // namespace pindora
