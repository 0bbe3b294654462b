#pragma once
// What the backend draws: cameras, mesh and sprite renderers, 3D text and
// the mesh outline. Headless, these are plain data.

#include <string>

#include "platform/assets.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the view height in world units
  // On a screen narrower than this aspect (width / height) the view grows
  // taller instead of losing its sides, so what was made for this aspect
  // stays whole on any window. 0 keeps the vertical view fixed.
  float minAspect = 0;
  float nearClip = 0.3f;
  float farClip = 1000;
  Colour background{0.93f, 0.95f, 0.98f, 1};
  int depth = 0;  // higher draws later
  // Draws into this texture instead of the screen when set; the backend
  // fills it and readBack() returns it.
  TexturePtr targetTexture;

  // The main camera: the first active one tagged "MainCamera", else the
  // first active camera.
  static Camera* main(const Scene& scene);
  // The size of the picture it draws: its target texture, else the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // The vertical field of view (degrees) and orthographic half height in use
  // on a screen of this aspect, widened for minAspect.
  float fieldOfViewFor(float aspect) const;
  float orthographicSizeFor(float aspect) const;
  Mat4 view() const;
  Mat4 projection() const;
  Ray screenPointToRay(Vec2 screen) const;
  // Screen pixel (origin lower left) and distance along the view axis.
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  // World units per screen pixel at the given distance.
  float pixelSize(float distance) const;
};

class Renderer : public Component {
 public:
  MaterialPtr material;
  int sortingOrder = 0;
};

class MeshRenderer : public Renderer {
 public:
  MeshPtr mesh;
  bool lit = true;
};

// A textured quad of the sprite's size in world units, in the object's x-y
// plane, centred on it.
class SpriteRenderer : public Renderer {
 public:
  SpritePtr sprite;
  Colour colour = Colour::white();
  bool flipX = false;
  bool flipY = false;
  // World size of the sprite (before the object's scale).
  Vec2 worldSize() const;
};

// Text drawn in the world (prices on swatches), in the object's x-y plane.
class TextMesh : public Component {
 public:
  std::string text;
  Colour colour = Colour::black();
  float characterSize = 0.1f;  // world height of one line
  FontPtr font;
  int alignment = 1;  // 0 left, 1 centre, 2 right
};

// Draws an outline around the object's mesh while enabled.
class Outline : public Component {
 public:
  Colour colour{1, 1, 1, 1};
  float width = 4;  // pixels
};

class Light : public Component {
 public:
  Colour colour{1, 1, 1, 1};
  float intensity = 1;
  float ambient = 0.55f;
};

}  // namespace pindora
