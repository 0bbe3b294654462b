#pragma once
// Draws a scene with OpenGL: every active camera (render-texture cameras
// first, then the screen ones by depth), then the interface on top. A frame
// is recorded into a DrawList first and sent to GL by run().

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "backend/DrawList.h"
#include "backend/GlMeshes.h"
#include "backend/GlProgram.h"
#include "backend/GlTextures.h"
#include "backend/TextCache.h"
#include "platform/render.h"

namespace pindora {

class UiRenderer;

// Shader names a material may ask for.
enum class ShaderMode { Default = 0, Strip = 1, GalleryPicture = 2, Gray = 3, Unlit = 4, Text = 5 };
// Unknown names fall back to Default; known is set false for them.
ShaderMode shaderModeFor(const std::string& name, bool* known = nullptr);

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool init(bool gles, std::string* error);
  // Records what the scene shows on a screen of the given size in pixels.
  void record(Scene& scene, int width, int height, DrawList& out);
  // Sends a recorded frame to the screen. The frame is drawn into an
  // offscreen buffer (multisampled when multisampling is on) that is kept
  // from frame to frame: only the rectangles where this list draws
  // differently from the last one are drawn again, then the buffer is
  // copied to the window whole.
  void run(const DrawList& list, int width, int height);
  // On: the window's back buffer keeps each frame (the window shows parts
  // of it by copying, and never swaps), so frames are drawn straight into
  // it, only where they changed, with no offscreen buffer to copy over.
  // Not while multisampling, which needs the offscreen buffer.
  void setDrawsIntoWindow(bool on);
  // Off: every frame, and every draw in it, drawn whole (for comparisons;
  // the picture is the same).
  void setPartialRedraw(bool on) { partial_ = on; }
  // What the last run drew: its rectangles, and whether that was the
  // whole frame.
  const std::vector<Rect>& lastDamage() const { return damage_; }
  bool lastRunWhole() const { return wholeFrame_; }
  // record and run.
  void draw(Scene& scene, int width, int height);
  // Multisampling through an offscreen framebuffer of that many samples
  // (0 or 1: none). Returns false when the driver offers none.
  bool setSamples(int samples);
  int samples() const { return samples_; }
  // Shown in the top left corner when not empty (the frame rate).
  void setOverlayText(std::string text) { overlay_ = std::move(text); }

  GlTextures& textures() { return *textures_; }
  TextCache& text() { return *text_; }

 private:
  struct View {
    Mat4 viewProj;
    Vec3 position;
    Vec3 forward;
    bool ortho;
    int width, height;
  };
  struct LightState {
    Vec3 direction;
    Vec3 colour;
    float ambient;
  };
  struct Uniforms {
    GLint model, viewProj, normalMat, uvRect, outline, outlineWidth, viewport, centreClip;
    GLint mainTex, secondTex, lineTex, colour, lightDir, lightColour, ambient, camPos, camForward;
  };
  // The world shader built for one kind of draw.
  struct WorldProgram {
    GlProgram program;
    Uniforms u{};
    uint64_t pass = 0;  // the camera pass whose uniforms it holds
  };
  enum class DrawKind { Mesh, Sprite, Text };
  struct Item {
    Component* c;
    DrawKind kind;
    int order;
    float distance;
  };
  void drawCamera(Scene& scene, Camera& camera, int width, int height, bool clearColour,
                  bool toTexture);
  // The camera's view of a target of width x height pixels.
  View viewOf(const Camera& camera, int width, int height) const;
  // What the view draws: opaque meshes by sorting order, everything else by
  // sorting order and then back to front.
  void collect(Scene& scene, const View& v, std::vector<Item>& opaque,
               std::vector<Item>& blended) const;
  // The camera's uniforms go to each shader kind as the pass first uses it.
  void beginWorldPass(const View& v);
  // The shader kind for a mode (made on first use; null when it does not
  // build), and making it the one the draws that follow use.
  // textured false: the main texture is the white one, and the modes that
  // only multiply by it skip reading it. ortho: lit, as an orthographic
  // camera sees it (the eye's direction the same at every pixel).
  WorldProgram* worldProgram(ShaderMode mode, bool lit, bool outline, bool textured, bool ortho,
                             std::string* error);
  void useWorld(ShaderMode mode, bool lit, bool outline, bool textured = true);
  // The material's mode; an unknown shader name warns once.
  ShaderMode modeOf(const Material* m);
  // cover: the index in opaque of the mesh that covers the view, or -1.
  void drawItems(const std::vector<Item>& opaque, const std::vector<Item>& blended, const View& v,
                 int cover);
  int viewCover(const std::vector<Item>& opaque, const View& v) const;
  void drawBackground(const Colour& colour, int width, int height);
  // The offscreen buffer of the frame, (re)made at this size; 0 when the
  // driver cannot make one. remade: its pixels are not the last frame's.
  GLuint frameBuffer(int width, int height, bool& remade);
  void releaseBuffers();
  void setMaterial(const Material* m, const Colour& tint, const TexturePtr& mainOverride);
  void drawMesh(const MeshRenderer& r, const View& v, bool opaquePass = false);
  void drawOutline(const MeshRenderer& r, const Outline& o, const View& v);
  void drawSprite(const SpriteRenderer& r, const View& v);
  // The smallest rectangle of t's texels holding every one of alpha above
  // 0 (empty when there is none), kept until t changes.
  Rect visibleTexels(const TexturePtr& t);
  void drawTextMesh(const TextMesh& t, const View& v);
  void bindTexture(int unit, const TexturePtr& t, GLuint fallback);
  void bindMesh(const GlMeshes::Buffers& b, const MeshPtr& owner);
  void warnShader(const std::string& name);

  std::unique_ptr<GlTextures> textures_;
  std::unique_ptr<GlMeshes> meshes_;
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<UiRenderer> ui_;
  bool gles_ = false;
  std::map<int, std::unique_ptr<WorldProgram>> worlds_;
  WorldProgram* world_ = nullptr;  // in use, null at the start of a pass
  Uniforms u_{};
  View view_{};
  uint64_t pass_ = 0;
  DrawList* out_ = nullptr;
  DrawList scratch_;
  LightState light_{};
  int samples_ = 0;
  GLuint msFbo_ = 0, fbo_ = 0, colour_ = 0, depth_ = 0;
  int bufferWidth_ = 0, bufferHeight_ = 0, bufferSamples_ = 0;
  bool bufferBroken_ = false;
  bool intoWindow_ = false;
  int windowWidth_ = 0, windowHeight_ = 0;
  // The last list run, and what it drew.
  DrawList shown_;
  bool partial_ = true;
  std::vector<Rect> damage_;
  bool wholeFrame_ = true;
  std::string overlay_;
  struct Visible {
    std::weak_ptr<Texture> texture;
    uint64_t version = 0;
    Rect rect;
  };
  std::unordered_map<const Texture*, Visible> visible_;
  // What the frame's cameras draw into (and read back).
  std::vector<const Texture*> targets_;
  std::set<std::string> warnedShaders_;
  bool warnedKind_ = false;
  uint64_t frames_ = 0;
  // The stencil value the last outline marked its silhouette with since the
  // stencil was cleared: each outline takes the next, so none needs a clear.
  int stencilRef_ = 0;
};

}  // namespace pindora
