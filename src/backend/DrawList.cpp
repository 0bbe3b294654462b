/*
 * Records a frame's GL work as a flat run of 32-bit words, an op code followed by its arguments,
 * and later walks those words to make the calls. Textures and mesh owners cannot be words, so they
 * sit in side vectors and the words hold their indices. The recording methods write through op()
 * or floats(), uvMap() by hand, and the number of words must match kArgs, by which run() steps.
 * run() keeps its clip and bounds state in locals, so one list can be replayed for several scissor
 * rectangles.
 */
#include "backend/DrawList.h"

#include <cassert>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "backend/GlTextures.h"

namespace pindora {

namespace {

// Copies the bit pattern, so 1.0f becomes 0x3f800000 and real() gets exactly the same float back.
// Lists are therefore compared bit by bit: 0.0f and -0.0f count as different.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

float DrawList::real(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The casts undo those made when the rectangle was recorded: an x of -1 is stored as 0xffffffff
// and comes back as -1.
Rect DrawList::rectAt(const uint32_t* w) {
  return {static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[2]),
          static_cast<int>(w[3])};
}

// All three go together, because the indices in the words mean nothing without the vectors they
// point into.
void DrawList::reset() {
  words_.clear();
  textures_.clear();
  owners_.clear();
}

// Equal words are not enough: index 0 may name different textures in two lists, so the pointers
// are compared as well, by identity and in order. The same calls recorded in another order make an
// unequal list.
bool DrawList::operator==(const DrawList& o) const {
  if (words_ != o.words_ || textures_.size() != o.textures_.size() ||
      owners_.size() != o.owners_.size()) {
    return false;
  }
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i] != o.textures_[i]) return false;
  }
  for (size_t i = 0; i < owners_.size(); ++i) {
    if (owners_[i] != o.owners_[i]) return false;
  }
  return true;
}

void DrawList::op(Op o, std::initializer_list<uint32_t> args) {
  // With asserts compiled out a wrong count goes unnoticed here, and run() would then take an
  // argument for an op code.
  assert(args.size() == kArgs[o] && "an op's words are as many as kArgs says");
  words_.push_back(o);
  words_.insert(words_.end(), args);
}

// n counts the floats only; the location is the extra word, so a 4 x 4 matrix has n = 16 and 17
// words in kArgs. A location of -1 survives the cast to unsigned and back, and GL ignores it.
void DrawList::floats(Op o, GLint location, const float* v, int n) {
  assert(n + 1 == kArgs[o] && "an op's words are as many as kArgs says");
  words_.push_back(o);
  words_.push_back(static_cast<uint32_t>(location));
  for (int i = 0; i < n; ++i) words_.push_back(bits(v[i]));
}

// Gives a texture one entry however often it is used, numbered by first use. Two frames that
// record the same calls in the same order thus get the same indices, which operator== relies on.
uint32_t DrawList::textureRef(const TexturePtr& t) {
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i] == t) return static_cast<uint32_t>(i);
  }
  textures_.push_back(t);
  return static_cast<uint32_t>(textures_.size() - 1);
}

void DrawList::program(GLuint id) {
  op(kProgram, {id});
}

void DrawList::uniform(GLint location, int v) {
  op(kUniform1i, {static_cast<uint32_t>(location), static_cast<uint32_t>(v)});
}

void DrawList::uniform(GLint location, float v) {
  floats(kUniform1f, location, &v, 1);
}

void DrawList::uniform(GLint location, Vec2 v) {
  floats(kUniform2f, location, glm::value_ptr(v), 2);
}

void DrawList::uniform(GLint location, Vec3 v) {
  floats(kUniform3f, location, glm::value_ptr(v), 3);
}

void DrawList::uniform(GLint location, Vec4 v) {
  floats(kUniform4f, location, glm::value_ptr(v), 4);
}

void DrawList::uniform(GLint location, const Colour& c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  floats(kUniform4f, location, v, 4);
}

// glm stores matrices column by column, as GL reads them, which is why run() passes GL_FALSE for
// the transpose.
void DrawList::uniform(GLint location, const glm::mat3& m) {
  floats(kUniformMat3, location, glm::value_ptr(m), 9);
}

void DrawList::uniform(GLint location, const Mat4& m) {
  floats(kUniformMat4, location, glm::value_ptr(m), 16);
}

// The 64-bit content goes in as low word, then high word: 0x100000002 is recorded as 2, 1. run()
// never reads these two words; they make lists with different content compare unequal.
void DrawList::texture(int unit, GLuint id, uint64_t content) {
  op(kTextureId, {static_cast<uint32_t>(unit), id, static_cast<uint32_t>(content),
                  static_cast<uint32_t>(content >> 32)});
}

void DrawList::texture(int unit, const TexturePtr& t) {
  // Read at recording time, so the words hold the version as it was then. run() does not look at
  // it and asks textures for the GL name by index alone.
  const uint64_t v = t->uploadVersion();
  op(kTextureScene, {static_cast<uint32_t>(unit), textureRef(t), static_cast<uint32_t>(v),
                     static_cast<uint32_t>(v >> 32)});
}

void DrawList::vertexArray(GLuint vao, std::shared_ptr<const void> owner) {
  uint32_t index = 0;
  if (owner) {
    owners_.push_back(std::move(owner));
    // Taken after the push, so the first owner gets 1 and 0 stays free for none. Owners are not
    // searched for duplicates as textures are: a mesh drawn twice is held twice.
    index = static_cast<uint32_t>(owners_.size());
  }
  op(kVertexArray, {vao, index});
}

void DrawList::drawTriangles(GLsizei indexCount) {
  op(kDrawTriangles, {static_cast<uint32_t>(indexCount)});
}

void DrawList::drawQuad() {
  op(kDrawQuad, {});
}

void DrawList::enable(GLenum capability, bool on) {
  op(kEnable, {capability, on ? 1u : 0u});
}

void DrawList::depthMask(bool on) {
  op(kDepthMask, {on ? 1u : 0u});
}

void DrawList::colourMask(bool on) {
  op(kColourMask, {on ? 1u : 0u});
}

void DrawList::depthFunc(GLenum f) {
  op(kDepthFunc, {f});
}

void DrawList::stencilFunc(GLenum f, GLint ref, GLuint mask) {
  op(kStencilFunc, {f, static_cast<uint32_t>(ref), mask});
}

void DrawList::stencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
  op(kStencilOp, {fail, depthFail, pass});
}

void DrawList::blendAlpha() {
  op(kBlendAlpha, {});
}

void DrawList::viewport(int width, int height) {
  op(kViewport, {static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
}

// The colour is recorded even when mask has no colour bit, since kClear has a fixed five words.
void DrawList::clear(GLbitfield mask, const Colour& c) {
  op(kClear, {mask, bits(c.r), bits(c.g), bits(c.b), bits(c.a)});
}

void DrawList::target(const TexturePtr& t) {
  // Shifted by one so that 0 can mean the screen: texture index 0 is recorded as 1, and run()
  // subtracts it again.
  op(kTarget, {t ? textureRef(t) + 1 : 0u});
}

void DrawList::readBack(const TexturePtr& t) {
  op(kReadBack, {textureRef(t)});
}

void DrawList::bounds(const Rect& r) {
  op(kBounds, {static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y),
               static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height)});
}

// Written without op() or floats(), so no assert checks the length: one word of unit bits and
// sixteen floats must stay equal to the 17 in kArgs.
void DrawList::uvMap(uint32_t units, const Mat4& uvToClip) {
  words_.push_back(kUvMap);
  words_.push_back(units);
  const float* v = glm::value_ptr(uvToClip);
  for (int i = 0; i < 16; ++i) words_.push_back(bits(v[i]));
}

void DrawList::clip(const Rect& r) {
  op(kClip, {static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y), static_cast<uint32_t>(r.width),
             static_cast<uint32_t>(r.height)});
}

// With a scissor, the caller must already have enabled the scissor test and set that rectangle;
// this only changes it around a clipped draw and puts it back. Without one, the test is expected
// to be off.
void DrawList::run(GlTextures& textures, GLuint screen, const Rect* scissor) const {
  const uint32_t* w = words_.data();
  const uint32_t* end = w + words_.size();
  auto loc = [](uint32_t u) { return static_cast<GLint>(u); };
  // A clip narrows the scissor for one draw, then the scissor is put back.
  bool clipped = false;
  Rect clip;
  // A draw whose bounds miss the scissor would write nothing: it is not sent.
  bool bounded = false;
  Rect bounds;
  auto draw = [&](auto&& call) {
    const bool outside = bounded && scissor && bounds.intersected(*scissor).empty();
    // Bounds and clip each serve one draw, so both flags are dropped even when the draw is
    // skipped. A clip left over from a skipped draw would cut the next one.
    bounded = false;
    if (outside) {
      clipped = false;
      return;
    }
    if (!clipped) {
      call();
      return;
    }
    clipped = false;
    // A clip may only narrow the scissor: a clip of 50, 50, 100, 100 in a scissor of 0, 0, 100,
    // 100 leaves 50, 50, 50, 50. If nothing is left, the draw is dropped.
    const Rect r = scissor ? clip.intersected(*scissor) : clip;
    if (r.empty()) return;
    if (!scissor) glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    call();
    if (scissor) {
      glScissor(scissor->x, scissor->y, scissor->width, scissor->height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  };
  while (w < end) {
    const uint32_t o = *w++;
    if (o >= kOpCount) break;  // not a word this list writes
    const uint32_t* a = w;     // the op's own words
    // Stepping on before the switch means a case need not consume its words, so an op that makes
    // no GL call is passed over correctly.
    w += kArgs[o];
    switch (static_cast<Op>(o)) {
      case kProgram:
        glUseProgram(a[0]);
        break;
      case kUniform1i:
        glUniform1i(loc(a[0]), static_cast<GLint>(a[1]));
        break;
      case kUniform1f:
        glUniform1f(loc(a[0]), real(a[1]));
        break;
      case kUniform2f:
        glUniform2f(loc(a[0]), real(a[1]), real(a[2]));
        break;
      case kUniform3f:
        glUniform3f(loc(a[0]), real(a[1]), real(a[2]), real(a[3]));
        break;
      case kUniform4f:
        glUniform4f(loc(a[0]), real(a[1]), real(a[2]), real(a[3]), real(a[4]));
        break;
      case kUniformMat3:
      case kUniformMat4: {
        const bool four = o == kUniformMat4;
        float m[16];
        const int n = four ? 16 : 9;
        for (int i = 0; i < n; ++i) m[i] = real(a[1 + i]);
        if (four) {
          glUniformMatrix4fv(loc(a[0]), 1, GL_FALSE, m);
        } else {
          glUniformMatrix3fv(loc(a[0]), 1, GL_FALSE, m);
        }
        break;
      }
      case kTextureId:
        glActiveTexture(GL_TEXTURE0 + a[0]);
        glBindTexture(GL_TEXTURE_2D, a[1]);
        break;
      case kTextureScene: {
        // An upload binds on the active unit: it must be this one.
        glActiveTexture(GL_TEXTURE0 + a[0]);
        GLuint id = textures.get(textures_[a[1]]);
        glBindTexture(GL_TEXTURE_2D, id);
        break;
      }
      case kVertexArray:
        glBindVertexArray(a[0]);
        break;
      case kDrawTriangles: {
        const auto count = static_cast<GLsizei>(a[0]);
        draw([count] { glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr); });
        break;
      }
      case kDrawQuad:
        draw([] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
        break;
      case kEnable:
        if (a[1]) {
          glEnable(a[0]);
        } else {
          glDisable(a[0]);
        }
        break;
      case kDepthMask:
        glDepthMask(a[0] ? GL_TRUE : GL_FALSE);
        break;
      case kColourMask: {
        const GLboolean on = a[0] ? GL_TRUE : GL_FALSE;
        glColorMask(on, on, on, on);
        break;
      }
      case kDepthFunc:
        glDepthFunc(a[0]);
        break;
      case kStencilFunc:
        glStencilFunc(a[0], static_cast<GLint>(a[1]), a[2]);
        break;
      case kStencilOp:
        glStencilOp(a[0], a[1], a[2]);
        break;
      case kBlendAlpha:
        // Alpha has a source factor of one so that coverage adds up: alpha 0.5 over 0.5 gives 0.5
        // + 0.5 * 0.5 = 0.75. With GL_SRC_ALPHA it would drop to 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case kViewport:
        glViewport(0, 0, static_cast<GLsizei>(a[0]), static_cast<GLsizei>(a[1]));
        break;
      case kClear:
        // glClear obeys the write masks and the scissor, so depthMask(true) has to be recorded
        // before a depth clear, and a run with a scissor clears only that rectangle. The depth
        // value is not set here: GL's current one applies.
        if (a[0] & GL_COLOR_BUFFER_BIT)
          glClearColor(real(a[1]), real(a[2]), real(a[3]), real(a[4]));
        if (a[0] & GL_STENCIL_BUFFER_BIT) glClearStencil(0);
        glClear(a[0]);
        break;
      case kTarget:
        glBindFramebuffer(GL_FRAMEBUFFER,
                          a[0] ? textures.framebuffer(textures_[a[0] - 1]) : screen);
        break;
      case kReadBack:
        textures.readBack(textures_[a[0]]);
        break;
      case kBounds:
        bounded = true;
        bounds = rectAt(a);
        break;
      case kUvMap:
        break;
      case kClip:
        clipped = true;
        clip = rectAt(a);
        break;
      case kOpCount:  // refused above
        break;
    }
  }
  // The element buffer binding is part of the vertex array, so leaving the last mesh's array bound
  // would let later buffer code change that mesh.
  glBindVertexArray(0);
}

}  // namespace pindora
