#pragma once
// What one frame sends to OpenGL, recorded before any of it is sent. The
// renderers only record; run() makes the GL calls. Two lists that compare
// equal draw the same picture: every uniform, state change, texture (with
// the version of its pixels) and draw call is in the list, so a frame whose
// list equals the one on screen need not be drawn at all.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace pindora {

class Damage;
class GlTextures;

class DrawList {
 public:
  void reset();
  bool empty() const { return words_.empty(); }
  bool operator==(const DrawList& o) const;
  bool operator!=(const DrawList& o) const { return !(*this == o); }

  void program(GLuint id);
  void uniform(GLint location, int v);
  void uniform(GLint location, float v);
  void uniform(GLint location, Vec2 v);
  void uniform(GLint location, Vec3 v);
  void uniform(GLint location, Vec4 v);
  void uniform(GLint location, const Colour& c);
  void uniform(GLint location, const glm::mat3& m);
  void uniform(GLint location, const Mat4& m);
  // A texture the backend made itself; content tells apart what a reused
  // GL name holds (the text it shows, say).
  void texture(int unit, GLuint id, uint64_t content = 0);
  // A scene texture, brought up to date on the GPU when the list runs.
  void texture(int unit, const TexturePtr& t);
  // owner keeps what the buffers were made from alive while the list is, so
  // its address cannot stand for another mesh.
  void vertexArray(GLuint vao, std::shared_ptr<const void> owner = nullptr);
  void drawTriangles(GLsizei indexCount);
  void drawQuad();  // four corners as a strip
  void enable(GLenum capability, bool on);
  void depthMask(bool on);
  void colourMask(bool on);
  void depthFunc(GLenum f);
  void stencilFunc(GLenum f, GLint ref, GLuint mask);
  void stencilOp(GLenum fail, GLenum depthFail, GLenum pass);
  void blendAlpha();
  void viewport(int width, int height);
  void clear(GLbitfield mask, const Colour& colour = {});
  // Where the draws that follow go: a render texture, or null for the screen.
  void target(const TexturePtr& t);
  // Copies what was drawn into t back into its pixels.
  void readBack(const TexturePtr& t);
  // Where the next draw call can write, in pixels of its target from the
  // lower left; a draw without one may write anywhere. Not a GL call: it
  // lets a frame redraw only what changed.
  void bounds(const Rect& r);
  // How the next draw call samples the scene textures on the units whose
  // bits are set: texture coordinates (u, v, 0, 1) to clip space, so that a
  // changed rectangle of such a texture can be found on screen.
  void uvMap(uint32_t units, const Mat4& uvToClip);
  // Limits the next draw call to a rectangle of pixels, outside which it is
  // known to leave the target as it was (transparent texels, say).
  void clip(const Rect& r);

  // screen is the framebuffer that stands for the screen. With scissor the
  // list draws only inside that rectangle (the scissor test on).
  void run(GlTextures& textures, GLuint screen, const Rect* scissor = nullptr) const;

 private:
  friend class Damage;
  enum Op : uint32_t {
    kProgram,
    kUniform1i,
    kUniform1f,
    kUniform2f,
    kUniform3f,
    kUniform4f,
    kUniformMat3,
    kUniformMat4,
    kTextureId,     // unit, GL name, content (two words)
    kTextureScene,  // unit, index, version (two words)
    kVertexArray,   // vao, owner index + 1 (0: none)
    kDrawTriangles,
    kDrawQuad,
    kEnable,
    kDepthMask,
    kColourMask,
    kDepthFunc,
    kStencilFunc,
    kStencilOp,
    kBlendAlpha,
    kViewport,
    kClear,   // mask, then four floats
    kTarget,  // texture index + 1 (0: the screen)
    kReadBack,
    kBounds,  // x, y, width, height
    kUvMap,   // unit bits, then sixteen floats
    kClip,    // x, y, width, height
    kOpCount,
  };
  // The words that follow each op, in the order of Op: every walk of a list
  // steps by these.
  static constexpr uint8_t kArgs[kOpCount] = {1, 2, 2, 3, 4, 5, 10, 17, 4, 4, 2, 1,  0, 2,
                                              1, 1, 1, 3, 3, 0, 2,  5,  1, 1, 4, 17, 4};
  static float real(uint32_t u);
  static Rect rectAt(const uint32_t* w);
  void op(Op o, std::initializer_list<uint32_t> args);
  void floats(Op o, GLint location, const float* v, int n);
  uint32_t textureRef(const TexturePtr& t);

  std::vector<uint32_t> words_;
  std::vector<TexturePtr> textures_;
  std::vector<std::shared_ptr<const void>> owners_;
};

}  // namespace pindora
