#pragma once
// The GPU copies of the scene's CPU textures. A texture is uploaded whole the
// first time it is drawn; afterwards only the rectangle its owner uploaded
// since, and at most once per drawn frame.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/texture.h"

namespace pindora {

class GlTextures {
 public:
  GlTextures();
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  // The GL texture for t, brought up to date.
  GLuint get(const TexturePtr& t) { return update(t, nullptr); }
  // Brings t's GL copy up to date now and gives the rectangle of its pixels
  // that changed in it (all of them the first time).
  Rect sync(const TexturePtr& t) {
    Rect r;
    update(t, &r);
    return r;
  }
  // 1 x 1 textures for empty slots.
  GLuint white() const { return white_; }
  GLuint clear() const { return clear_; }

  // A framebuffer drawing into t (with a depth buffer), made on first use.
  GLuint framebuffer(const TexturePtr& t);
  // Copies what was drawn into t's framebuffer back into t's pixels.
  void readBack(const TexturePtr& t);

  // Frees the GL copies of textures that no longer exist.
  void collect();
  // Bytes uploaded so far, for tests of the changed-rectangle path.
  uint64_t uploadedBytes() const { return uploadedBytes_; }

 private:
  struct Entry {
    std::weak_ptr<Texture> texture;
    GLuint id = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
  };
  GLuint update(const TexturePtr& t, Rect* changed);
  void upload(Texture& t, const Rect& r);
  std::map<GLuint, Entry> entries_;
  GLuint white_ = 0;
  GLuint clear_ = 0;
  uint64_t uploadedBytes_ = 0;
  std::vector<uint8_t> readBuffer_;  // RGBA rows of an RGB read-back
};

}  // namespace pindora
