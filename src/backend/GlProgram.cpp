/*
 * Compiles a vertex and a fragment shader behind a common header and links them into one program.
 * On failure build() returns false with id_ at 0 and the GL log in the caller's error string, if
 * one was given.
 */
#include "backend/GlProgram.h"

namespace pindora {

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

static GLuint compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Longer logs are cut to fit.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error)
      *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader does not compile: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool GlProgram::build(const char* vertexBody, const char* fragmentBody, bool gles,
                      std::string* error) {
  // highp: with mediump llvmpipe really lowers precision and images differ.
  std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                            : "#version 330 core\n";
  GLuint vs = compile(GL_VERTEX_SHADER, header + vertexBody, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  // Bindings take effect at the next link, so they must come before it. The numbers match the
  // attribute layout GlMeshes::upload() sets.
  glBindAttribLocation(id_, 0, "aPos");
  glBindAttribLocation(id_, 1, "aNormal");
  glBindAttribLocation(id_, 2, "aUv");
  glLinkProgram(id_);
  // GL only marks an attached shader for deletion, so both go when the program does, also after a
  // failed link.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error) *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

}  // namespace pindora
