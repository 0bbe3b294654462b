/*
 * Turns strings into GL textures through SDL2_ttf and keeps each one while it is still being asked
 * for. A lookup stamps its entry with the current frame number; endFrame() deletes the entries
 * with an older stamp and then advances the number, so it belongs after a frame's lookups. Opened
 * fonts are held apart from the textures and stay open until the destructor. Creating and deleting
 * textures both need a current GL context.
 */
#include "backend/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/assets.h"
#include "platform/fonts.h"
#include "platform/log.h"

namespace pindora {

static std::string findDefaultFont(const std::string& file) {
  std::string path = Assets(Assets::defaultRoots()).resolve("fonts/truetype/dejavu/" + file);
  return path.empty() ? systemFontFile(file) : path;
}

std::string defaultFontPath(bool bold) {
  // Asked for every label drawn: look once.
  static const std::string regular = findDefaultFont("DejaVuSans.ttf");
  static const std::string heavy = findDefaultFont("DejaVuSans-Bold.ttf");
  return bold ? heavy : regular;
}

TextCache::TextCache() {
  // If SDL2_ttf is already running, someone else started it, and the destructor leaves it running
  // for them.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      logWarning(std::string("text cannot be drawn: ") + TTF_GetError());
    } else {
      ownsTtf_ = true;
    }
  }
}

TextCache::~TextCache() {
  for (auto& [k, e] : entries_) glDeleteTextures(1, &e.texture);
  // Fonts have to be closed before TTF_Quit. A null here is a font that failed to open.
  for (auto& [k, f] : fonts_) {
    if (f) TTF_CloseFont(f);
  }
  if (ownsTtf_) TTF_Quit();
}

TTF_Font* TextCache::font(const std::string& path, int size) {
  auto key = std::make_pair(path, size);
  auto it = fonts_.find(key);
  // A stored null is returned too, so a missing font file is not tried again for each label.
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  // Warned by path, not by path and size: a font asked for in five sizes is reported once.
  if (!f && !warned_[path]) {
    warned_[path] = true;
    logWarning("font '" + path + "' cannot be opened: " + TTF_GetError());
  }
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

int TextCache::lineHeight(const std::string& fontPath, bool bold, int pixelSize) {
  TTF_Font* f = font(fontPath.empty() ? defaultFontPath(bold) : fontPath, pixelSize);
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

const TextCache::Entry* TextCache::get(const std::string& fontPath, bool bold, int pixelSize,
                                       const std::string& text, int wrapWidth, int alignment) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  std::string path = fontPath.empty() ? defaultFontPath(bold) : fontPath;
  // The key holds the resolved path. bold only chooses between the default fonts, so with an
  // explicit fontPath it changes nothing.
  Key key{path, pixelSize, text, wrapWidth, alignment};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = font(path, pixelSize);
  if (!f) return nullptr;
  // Alignment is state of the font, which many entries share, so it is set again before each
  // rendering. Values other than 0 and 2 centre the lines.
  TTF_SetFontWrappedAlign(f, alignment == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : alignment == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER);
  // Rendered white, so the colour can be applied when drawing and need not be part of the key.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, wrapWidth)));
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  Entry e;
  e.width = rgba->w;
  e.height = rgba->h;
  e.lineHeight = TTF_FontLineSkip(f);
  e.lastUsed = frame_;
  e.serial = nextSerial_++;
  glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // SDL may pad its rows; the pitch is in bytes and GL wants pixels, at 4 bytes each. The reset to
  // 0 below keeps later uploads from inheriting this.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  SDL_FreeSurface(rgba);
  // Map nodes do not move, so the pointer survives later insertions, until endFrame() erases the
  // entry.
  return &entries_.emplace(key, e).first->second;
}

void TextCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Text last asked for in frame 7 survives the call that ends frame 7 and goes at the end of
    // frame 8.
    if (it->second.lastUsed < frame_) {
      glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
}

}  // namespace pindora
