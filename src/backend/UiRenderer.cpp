/*
 * Records the interface into a DrawList as quads, all made from one unit square and one shader
 * program. visible() gives the active elements and the index where drawing may start; draw() takes
 * both and passes each element to drawText() or drawImage(), which end in quad(). begin() stores
 * the list and screen size that quad() reads and sets the shared GL state, so draw(), gradient()
 * and overlay() each call it first. init() has to succeed before any of them, as it makes the
 * program, the uniform locations and the vertex array.
 */
#include "backend/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "backend/Damage.h"
#include "backend/Shaders.h"

namespace pindora {

// Only alpha is limited; the colour channels pass through as they are.
static Colour opaqueAtMost1(Colour c) {
  // Fades may drive alpha past 1; that shows as opaque.
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  return c;
}

// Both are kept as references, so they must outlive the renderer.
UiRenderer::UiRenderer(GlTextures& textures, TextCache& text) : textures_(textures), text_(text) {}

UiRenderer::~UiRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool UiRenderer::init(bool gles, std::string* error) {
  if (!program_.build(shaders::kUiVertex, shaders::kUiFragment, gles, error)) return false;
  const GlProgram& p = program_;
  // Filled by position: the order must match the fields of Uniforms. They all are GLint, so a
  // swapped pair would still compile.
  u_ = {p.location("uScreen"), p.location("uTex"),    p.location("uQuad"),    p.location("uUvRect"),
        p.location("uRect"),   p.location("uColour"), p.location("uColour2"), p.location("uRadius"),
        p.location("uSoft"),   p.location("uMode")};
  // Lower left, lower right, upper left, upper right, three floats each: the order of a triangle
  // strip.
  const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void UiRenderer::begin(DrawList& out, int width, int height) {
  out_ = &out;
  width_ = width;
  height_ = height;
  out.viewport(width, height);
  // The interface lies over the 3D view in list order, so depth is neither tested nor written.
  out.enable(GL_DEPTH_TEST, false);
  out.depthMask(false);
  out.enable(GL_STENCIL_TEST, false);
  out.enable(GL_BLEND, true);
  out.blendAlpha();
  out.program(program_.id());
  out.uniform(u_.screen, Vec2(width, height));
  out.uniform(u_.tex, 0);
  out.vertexArray(vao_);
}

void UiRenderer::quad(const Quad& q) {
  // Nothing is recorded for a quad too faint to see.
  if (q.colour.a <= 0.001f) return;
  DrawList& out = *out_;
  ScreenRect r = q.rect;
  // The quad drawn may be larger than the rectangle, while uRect below stays ungrown: the shader
  // measures the mask from that, and the extra border gives a blur room to fade.
  const Vec4 drawn(r.x - q.expand, r.y - q.expand, r.width + 2 * q.expand, r.height + 2 * q.expand);
  out.uniform(u_.quad, drawn);
  Vec4 uv = q.uv;
  if (q.expand > 0 && r.width > 0 && r.height > 0) {
    // Keep texture coordinates tied to the rectangle, not the grown quad.
    float ex = q.expand / r.width * uv.z, ey = q.expand / r.height * uv.w;
    // With a width of 100, expand 8 and a uv span of 1, ex is 0.08: u then starts at -0.08 and
    // spans 1.16, so 0 and 1 still fall on the rectangle's own edges.
    uv = Vec4(uv.x - ex, uv.y - ey, uv.z + 2 * ex, uv.w + 2 * ey);
  }
  out.uniform(u_.uvRect, uv);
  out.uniform(u_.rect, Vec4(r.x, r.y, r.width, r.height));
  out.uniform(u_.colour, q.colour);
  out.uniform(u_.radius, q.radius);
  out.uniform(u_.soft, q.soft);
  out.uniform(u_.mode, q.mode);
  if (q.sceneTexture) {
    out.texture(0, q.sceneTexture);
  } else {
    // A quad without a texture samples the white one, so the shader's product leaves its colour
    // unchanged.
    out.texture(0, q.texture ? q.texture : textures_.white(), q.texture ? q.content : 0);
  }
  // Corners (0, 0) to (1, 1) to pixels, as the vertex shader places them,
  // and on to clip space.
  Mat4 toClip(1);
  // On a screen 1280 wide, pixel 0 goes to -1, 640 to 0 and 1280 to 1.
  toClip[0][0] = 2.0f / width_;
  toClip[1][1] = 2.0f / height_;
  toClip[3] = Vec4(-1, -1, 0, 1);
  Mat4 corners(1);
  corners[0][0] = drawn.z;
  corners[1][1] = drawn.w;
  corners[3] = Vec4(drawn.x, drawn.y, 0, 1);
  // The right-hand matrix acts first: unit corner to pixels, then pixels to clip space.
  toClip = toClip * corners;
  const Vec3 unit[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  out.bounds(Damage::project(toClip, unit, width_, height_, Damage::kMargin));
  Mat4 fromUv;
  // Recorded for scene textures only, and only if fromUv() succeeds. The product leads from
  // texture coordinates straight to clip space.
  if (q.sceneTexture && Damage::fromUv(uv, fromUv)) out.uvMap(1, toClip * fromUv);
  out.drawQuad();
}

void UiRenderer::gradient(DrawList& out, const Colour& top, const Colour& bottom, int width,
                          int height) {
  begin(out, width, height);
  // quad() does not set the second colour, as only mode 2 reads it. It has to follow begin(),
  // which selects the program.
  out.uniform(u_.colour2, bottom);
  Quad q;
  q.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  q.colour = top;
  q.mode = 2;
  // Opaque at both ends covers what is under it: no blend, no read of it.
  const bool opaque = top.a >= 1 && bottom.a >= 1;
  if (opaque) out.enable(GL_BLEND, false);
  quad(q);
  // Back to the blending that begin() promises to the quads after it.
  if (opaque) out.enable(GL_BLEND, true);
}

void UiRenderer::drawImage(const UiImage& image, float scale) {
  Colour colour = opaqueAtMost1(image.colour);
  ScreenRect r = image.screenRect();
  auto* button = dynamic_cast<const UiButton*>(&image);
  bool pressed = button && button->pressed() && button->interactable;
  if (button && !button->interactable) {
    // A disabled button turns a pale gray by its brightness: black becomes 0.6, white 0.9. Its
    // alpha is kept.
    float l = colour.r * 0.3f + colour.g * 0.59f + colour.b * 0.11f;
    colour = {0.6f + 0.3f * l, 0.6f + 0.3f * l, 0.6f + 0.3f * l, colour.a};
  }
  TexturePtr tex;
  Vec4 uv(0, 0, 1, 1);
  float aspect = 0;
  // A sprite wins over a plain texture. Its pixel rectangle becomes a share of the texture: x 32
  // and width 64 in a texture 256 wide give 0.125 and 0.25.
  if (image.sprite && image.sprite->texture) {
    const Sprite& s = *image.sprite;
    tex = s.texture;
    float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    uv = Vec4(s.rect.x / tw, s.rect.y / th, s.rect.width / tw, s.rect.height / th);
    if (s.rect.height > 0) aspect = static_cast<float>(s.rect.width) / s.rect.height;
  } else if (image.texture) {
    tex = image.texture;
    aspect = static_cast<float>(image.texture->width()) / std::max(1, image.texture->height());
  }
  // Fits the picture inside the rectangle and centres it. A square picture in a 200 by 100
  // rectangle is drawn 100 by 100, moved 50 to the right.
  if (image.preserveAspect && aspect > 0 && r.width > 0 && r.height > 0) {
    float w = r.width, h = r.height;
    if (w / h > aspect) {
      w = h * aspect;
    } else {
      h = w / aspect;
    }
    r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }
  // A negative radius turns the mask off, for textures with square corners. A plain image gets 0
  // instead: still masked, with sharp corners and an edge softened over one pixel.
  float radius = image.cornerRadius > 0 ? image.cornerRadius * scale : (tex ? -1.0f : 0.0f);
  if (button) {
    // A soft drop shadow lifts buttons off the page; pressing sinks them.
    float lift = (pressed ? 1.5f : 4.0f) * scale;
    // Recorded before the button's face so that it lies beneath. The mask reaches zero half of
    // soft outside its edge, 4 pixels at scale 1, well within the 8 by which the quad grows. Its
    // alpha follows the button's, so both fade together.
    Quad shadow;
    shadow.rect = {r.x, r.y - lift, r.width, r.height};
    shadow.colour = {0.1f, 0.12f, 0.25f, 0.22f * colour.a};
    shadow.radius = std::max(radius, 0.0f) + 2 * scale;
    shadow.soft = 8 * scale;
    shadow.expand = 8 * scale;
    quad(shadow);
  }
  if (pressed) {
    Colour p = button->pressedColour;
    colour = {colour.r * p.r, colour.g * p.g, colour.b * p.b, colour.a * p.a};
    // Each side moves in by 3% of the shorter one: 1.5 pixels for a 200 by 50 button. This comes
    // after the shadow, which keeps the full size.
    float shrink = std::min(r.width, r.height) * 0.03f;
    r = {r.x + shrink, r.y + shrink - 1.5f * scale, r.width - 2 * shrink, r.height - 2 * shrink};
  }
  Quad q;
  q.rect = r;
  q.colour = colour;
  q.sceneTexture = tex;
  q.uv = uv;
  q.radius = radius;
  quad(q);
}

void UiRenderer::drawText(const UiText& t, float scale) {
  Colour colour = opaqueAtMost1(t.colour);
  if (colour.a <= 0.001f || t.text.empty()) return;
  ScreenRect r = t.screenRect();
  // Text is rendered at its final pixel size rather than stretched, so the scale goes into the
  // font size.
  int px = std::max(1, static_cast<int>(std::lround(t.fontSize * scale)));
  int wrap = std::max(0, static_cast<int>(r.width));
  // An empty path makes the cache pick its default font.
  const std::string& path = t.font ? t.font->path : "";
  const TextCache::Entry* e = nullptr;
  Object* parent = t.object().parent();
  const UiButton* button = parent ? parent->get<UiButton>() : nullptr;
  // A button's label stays on one line and clears the button's rounded ends
  // (a quarter of a radius in from each): broken into lines it would fill
  // the button edge to edge.
  const bool label = button && t.text.find('\n') == std::string::npos;
  // Without a button, text holding a space or newline wraps to the width of its rectangle. A
  // button's label may hold spaces and still stays on one line.
  if (label || t.text.find_first_of(" \n") == std::string::npos) {
    // One word (a number, say) is never broken: too wide, it is set smaller.
    const float room = label ? r.width - 0.5f * button->cornerRadius * scale : r.width;
    e = text_.get(path, t.bold, px, t.text, 0, t.alignment);
    if (e && room >= 1 && e->width > room) {
      // At size 40, a word 200 wide with room for 150 is set again at 30. The size never drops
      // below 60%, here 24, so with room for only 60 the word sticks out.
      const int fit = static_cast<int>(px * room / e->width);
      e = text_.get(path, t.bold, std::max({1, fit, px * 6 / 10}), t.text, 0, t.alignment);
    }
  } else {
    e = text_.get(path, t.bold, px, t.text, wrap, t.alignment);
  }
  if (!e) return;
  float x = r.x;
  if (t.alignment == 1) x = r.x + (r.width - e->width) * 0.5f;
  if (t.alignment == 2) x = r.x + r.width - e->width;
  // Centred vertically; text taller than its rectangle sticks out equally above and below.
  float y = r.y + (r.height - e->height) * 0.5f;
  // A label on a pressed button sinks with it.
  if (button && button->pressed() && button->interactable) y -= 1.5f * scale;
  Quad q;
  // Whole pixels keep the glyphs crisp.
  q.rect = {std::round(x), std::round(y), static_cast<float>(e->width),
            static_cast<float>(e->height)};
  q.colour = colour;
  q.texture = e->texture;
  q.content = e->serial;
  q.uv = Vec4(0, 1, 1, -1);  // the text's rows run from the top
  q.mode = 1;
  quad(q);
}

// A plain image of full opacity over the whole screen hides all drawn
// before it: the menu's paper, the fade at its start.
static bool coversScreen(const UiElement& el, int width, int height) {
  auto* image = dynamic_cast<const UiImage*>(&el);
  // Textures may have transparent parts, rounded corners leave gaps and buttons change their look
  // with their state, so none of these counts as a cover. The negated comparison also turns down a
  // NaN alpha.
  if (!image || dynamic_cast<const UiButton*>(image) || image->sprite || image->texture ||
      image->cornerRadius > 0 || !(image->colour.a >= 1.0f)) {
    return false;
  }
  ScreenRect r = image->screenRect();
  return r.x <= 0 && r.y <= 0 && r.x + r.width >= width && r.y + r.height >= height;
}

std::vector<UiElement*> UiRenderer::visible(Scene& scene, int width, int height, size_t& first,
                                            bool& covered) const {
  std::vector<UiElement*> order = UiPointerRouter::drawOrder(scene);
  // Inactive elements go first, or one that is not drawn could count as a cover and hide the rest.
  std::erase_if(order, [](const UiElement* el) { return !el->isActiveAndEnabled(); });
  first = 0;
  covered = false;
  // Searched from the end, as the last cover hides the most. covered is needed beside first
  // because a cover at index 0 would otherwise look like none.
  for (size_t i = order.size(); i-- > 0;) {
    if (coversScreen(*order[i], width, height)) {
      first = i;
      covered = true;
      break;
    }
  }
  return order;
}

void UiRenderer::draw(DrawList& out, Scene& scene, const std::vector<UiElement*>& elements,
                      size_t first, int width, int height) {
  begin(out, width, height);
  for (size_t i = first; i < elements.size(); ++i) {
    UiElement* el = elements[i];
    UiCanvas* canvas = el->canvas();
    // The scale turns the canvas's units into pixels; without a canvas they are taken as pixels.
    float scale = canvas ? canvas->scaleFactor(scene.input()) : 1.0f;
    if (auto* text = dynamic_cast<UiText*>(el)) {
      drawText(*text, scale);
    } else if (auto* image = dynamic_cast<UiImage*>(el)) {
      // Buttons come this way too, and drawImage() tells them apart. Elements that are neither
      // text nor image draw nothing.
      drawImage(*image, scale);
    }
  }
}

void UiRenderer::overlay(DrawList& out, const std::string& text, int width, int height) {
  if (text.empty()) return;
  begin(out, width, height);
  // The tighter direction decides: 1920 by 1080 gives 1.5 and a font size of 33, while small
  // windows stop at 10.
  float scale = std::min(width / 1280.0f, height / 720.0f);
  int px = std::max(10, static_cast<int>(std::lround(22 * scale)));
  const TextCache::Entry* e = text_.get("", true, px, text, 0, 0);
  if (!e) return;
  float pad = 8 * scale;
  Quad back;
  // y runs upwards, so the panel's top edge lies pad below the top of the screen, and the text
  // sits another pad inside it.
  back.rect = {pad, height - pad - e->height - 2 * pad, e->width + 2 * pad, e->height + 2 * pad};
  back.colour = {0, 0, 0, 0.45f};
  back.radius = 8 * scale;
  quad(back);
  Quad q;
  q.rect = {std::round(2 * pad), std::round(height - 2 * pad - e->height),
            static_cast<float>(e->width), static_cast<float>(e->height)};
  q.colour = Colour::white();
  q.texture = e->texture;
  q.content = e->serial;
  q.uv = Vec4(0, 1, 1, -1);
  q.mode = 1;
  quad(q);
}

}  // namespace pindora
