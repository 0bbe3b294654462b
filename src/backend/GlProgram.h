#pragma once
// A linked GLSL program. One shader body serves desktop GL 3.3 core and
// GLES 3.0: the version line (and the precision line on GLES) is prepended.
// Uniforms are set through a DrawList by location; look the locations up
// once, after build, not per draw.

#include <epoxy/gl.h>

#include <string>

namespace pindora {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool build(const char* vertexBody, const char* fragmentBody, bool gles, std::string* error);
  GLuint id() const { return id_; }
  // -1 for a name the program does not use (GL ignores writes to it).
  GLint location(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace pindora
