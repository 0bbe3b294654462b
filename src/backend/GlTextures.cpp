/*
 * Keeps one GL texture per CPU texture, keyed by its GL name, and redoes only the work that a
 * version counter says is due. Drawing, framebuffer creation and read-back all reach update(),
 * which either creates and fills a texture or sends just the rectangle that changed. The CPU
 * texture carries its GL name and last uploaded version, while the entry here holds a weak
 * reference plus any framebuffer and depth buffer. Entries of dead textures stay until collect()
 * runs. A GL context must be current throughout, destruction included.
 */
#include "backend/GlTextures.h"

#include "platform/log.h"

namespace pindora {

// Leaves the new texture bound. The nearest filter matters for minification: GL's default expects
// mipmaps, and with level 0 alone the texture would be incomplete.
static GLuint makeSolid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const uint8_t px[4] = {r, g, b, a};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
}

GlTextures::GlTextures() {
  white_ = makeSolid(255, 255, 255, 255);
  clear_ = makeSolid(255, 255, 255, 0);
}

GlTextures::~GlTextures() {
  for (auto& [id, e] : entries_) {
    if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    glDeleteTextures(1, &e.id);
    // A texture that outlives this cache must forget its deleted name; a handle of 0 makes
    // update() create a fresh one.
    if (auto t = e.texture.lock()) t->backendHandle = 0;
  }
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &clear_);
}

static GLenum formatOf(const Texture& t) {
  return t.format() == TextureFormat::RGBA8 ? GL_RGBA : GL_RGB;
}

// Expects t's GL texture to be bound already. Row length and skips let GL pick the rectangle out
// of the full image: in a 64 pixel wide RGBA texture, a rectangle at (8, 2) starts at byte (2 * 64
// + 8) * 4 = 544.
void GlTextures::upload(Texture& t, const Rect& r) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, formatOf(t), GL_UNSIGNED_BYTE,
                  t.data());
  // Unpack state is global to the context, so later uploads of tightly packed data would read
  // wrong pixels if these stayed set.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  uploadedBytes_ += static_cast<uint64_t>(r.width) * r.height * t.channels();
}

// Writes changed only when something is uploaded; with equal versions the caller's rectangle keeps
// its value.
GLuint GlTextures::update(const TexturePtr& tp, Rect* changed) {
  Texture& t = *tp;
  auto it = t.backendHandle ? entries_.find(t.backendHandle) : entries_.end();
  // A matching name is not enough: the entry must also refer to this very texture object.
  if (it == entries_.end() || it->second.texture.lock() != tp) {
    // Rows from the bottom, as GL keeps them: no flip.
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, t.format() == TextureFormat::RGBA8 ? GL_RGBA8 : GL_RGB8,
                 t.width(), t.height(), 0, formatOf(t), GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload(t, {0, 0, t.width(), t.height()});
    // The whole image has just gone up, so the pending rectangle is dropped rather than sent
    // again.
    t.takeUploadRect();
    if (changed) *changed = {0, 0, t.width(), t.height()};
    t.backendHandle = id;
    t.backendVersion = t.uploadVersion();
    entries_[id] = Entry{tp, id, 0, 0};
    return id;
  }
  if (t.backendVersion != t.uploadVersion()) {
    Rect r = t.takeUploadRect();
    glBindTexture(GL_TEXTURE_2D, t.backendHandle);
    if (!r.empty()) upload(t, r);
    t.backendVersion = t.uploadVersion();
    if (changed) *changed = r;
  }
  return t.backendHandle;
}

GLuint GlTextures::framebuffer(const TexturePtr& tp) {
  // Runs first so that the entry and its storage exist before they are attached.
  GLuint id = get(tp);
  Entry& e = entries_[id];
  if (!e.fbo) {
    glGenFramebuffers(1, &e.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    glGenRenderbuffers(1, &e.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, tp->width(), tp->height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              e.depth);
    // An incomplete framebuffer is only logged; it is still kept and returned, so the warning
    // appears once per texture.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      logWarning("render texture '" + tp->name() + "' cannot be drawn into");
    }
  }
  return e.fbo;
}

void GlTextures::readBack(const TexturePtr& tp) {
  Texture& t = *tp;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer(tp));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The texture keeps rows from the bottom, as GL reads them. GLES reads
  // only RGBA for certain, so an RGB texture is read that way and packed.
  if (t.format() == TextureFormat::RGBA8) {
    glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, t.data());
  } else {
    // The buffer is kept between calls to save allocations. A 3 x 2 RGB texture reads 24 bytes
    // here and packs them into 18.
    readBuffer_.resize(static_cast<size_t>(t.width()) * t.height() * 4);
    glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
    const uint8_t* s = readBuffer_.data();
    uint8_t* d = t.data();
    for (size_t i = 0, n = static_cast<size_t>(t.width()) * t.height(); i < n;
         ++i, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  // The GPU copy is already current; the pixels are news only to the CPU side.
  t.takeUploadRect();
  t.backendVersion = t.uploadVersion();
}

void GlTextures::collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.texture.expired()) {
      Entry& e = it->second;
      if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
      if (e.depth) glDeleteRenderbuffers(1, &e.depth);
      glDeleteTextures(1, &e.id);
      // erase() gives the next entry, so the loop advances only in the other branch; e is dead
      // from here on.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pindora
