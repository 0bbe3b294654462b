#pragma once
// Draws the interface: images (solid, rounded or textured), text labels and
// buttons, in the order the interface layer gives, over the 3D view.

#include <string>

#include "backend/GlProgram.h"
#include "backend/GlTextures.h"
#include "backend/TextCache.h"
#include "platform/ui.h"

namespace pindora {

class UiRenderer {
 public:
  UiRenderer(GlTextures& textures, TextCache& text);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init(bool gles, std::string* error);
  void draw(Scene& scene, int width, int height);
  // A screen-filling vertical gradient, for soft backgrounds.
  void gradient(const Colour& top, const Colour& bottom, int width, int height);
  // A label at the top left, above everything else.
  void overlay(const std::string& text, int width, int height);

 private:
  struct Quad {
    ScreenRect rect;
    Colour colour;
    GLuint texture = 0;
    Vec4 uv{0, 0, 1, 1};
    float radius = -1;  // no mask
    float soft = 1;
    int mode = 0;
    float expand = 0;  // grows the drawn quad around the mask, for blurs
  };
  void begin(int width, int height);
  void quad(const Quad& q);
  void drawImage(const UiImage& image, float scale);
  void drawText(const UiText& text, float scale);

  GlTextures& textures_;
  TextCache& text_;
  GlProgram program_;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace pindora
