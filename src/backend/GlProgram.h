#pragma once
// A linked GLSL program. One shader body serves desktop GL 3.3 core and
// GLES 3.0: the version line (and the precision line on GLES) is prepended.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/math.h"
#include "platform/texture.h"

namespace pindora {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool build(const char* vertexBody, const char* fragmentBody, bool gles, std::string* error);
  void use() const { glUseProgram(id_); }
  GLint location(const char* name);

  void set(const char* name, int v) { glUniform1i(location(name), v); }
  void set(const char* name, float v) { glUniform1f(location(name), v); }
  void set(const char* name, Vec2 v) { glUniform2f(location(name), v.x, v.y); }
  void set(const char* name, Vec3 v) { glUniform3f(location(name), v.x, v.y, v.z); }
  void set(const char* name, Vec4 v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const Colour& c) { glUniform4f(location(name), c.r, c.g, c.b, c.a); }
  void set(const char* name, const Mat4& m);
  void set(const char* name, const glm::mat3& m);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace pindora
