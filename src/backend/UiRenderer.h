#pragma once
// Draws the interface: images (solid, rounded or textured), text labels and
// buttons, in the order the interface layer gives, over the 3D view. Draws
// are recorded into a DrawList.

#include <string>
#include <vector>

#include "backend/DrawList.h"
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
  // The active elements in drawing order. When one hides everything drawn
  // before it (an opaque plain image over the whole screen), covered is set
  // and first is the last such element's index; else first is 0.
  std::vector<UiElement*> visible(Scene& scene, int width, int height, size_t& first,
                                  bool& covered) const;
  void draw(DrawList& out, Scene& scene, const std::vector<UiElement*>& elements, size_t first,
            int width, int height);
  // A screen-filling vertical gradient, for soft backgrounds.
  void gradient(DrawList& out, const Colour& top, const Colour& bottom, int width, int height);
  // A label at the top left, above everything else.
  void overlay(DrawList& out, const std::string& text, int width, int height);

 private:
  struct Quad {
    ScreenRect rect;
    Colour colour;
    GLuint texture = 0;       // a GL texture of the backend's own (text)
    uint64_t content = 0;     // what that texture shows
    TexturePtr sceneTexture;  // or a scene texture
    Vec4 uv{0, 0, 1, 1};
    float radius = -1;  // no mask
    float soft = 1;
    int mode = 0;
    float expand = 0;  // grows the drawn quad around the mask, for blurs
  };
  struct Uniforms {
    GLint screen, tex, quad, uvRect, rect, colour, colour2, radius, soft, mode;
  };
  void begin(DrawList& out, int width, int height);
  void quad(const Quad& q);
  void drawImage(const UiImage& image, float scale);
  void drawText(const UiText& text, float scale);

  GlTextures& textures_;
  TextCache& text_;
  GlProgram program_;
  Uniforms u_{};
  DrawList* out_ = nullptr;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace pindora
