#pragma once
// The interface: screen-space elements laid out by anchors on a canvas that
// is scaled from a 1280 x 720 reference. Interface elements take the pointer
// before colliders do.

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

// The root of an interface tree. Its size is the screen; elements under it
// scale by min(width / 1280, height / 720).
class UiCanvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceSize{1280, 720};
  float scaleFactor(const Input& in) const;
};

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, origin lower left
  bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Placement inside the parent element (or the screen): anchors are fractions
// of the parent, position and size are reference pixels.
class UiElement : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
  // Takes pointer events (and blocks colliders beneath).
  bool raycastTarget = false;

  ScreenRect screenRect() const;
  UiCanvas* canvas() const;
  // The screen pixel of the pivot; moving it shifts position, since elements
  // are laid out from anchors and offsets, not from the transform.
  Vec2 screenPivot() const;
  void setScreenPivot(Vec2 screen);
};

class UiImage : public UiElement {
 public:
  Colour colour = Colour::white();
  SpritePtr sprite;
  TexturePtr texture;
  float cornerRadius = 0;  // reference pixels; rounded rectangle when > 0
  bool preserveAspect = false;
};

class UiText : public UiElement {
 public:
  std::string text;
  Colour colour = Colour::black();
  float fontSize = 32;  // reference pixels
  FontPtr font;
  int alignment = 1;  // 0 left, 1 centre, 2 right
  bool bold = false;
};

struct UiBinding {
  Ref<Object> target;
  std::string component;
  std::string method;
  int argument = 0;
  bool hasArgument = false;
};

// Calls its bindings when clicked (pointer down and up over it).
class UiButton : public UiImage {
 public:
  std::vector<UiBinding> onClick;
  bool interactable = true;
  Colour pressedColour{0.85f, 0.85f, 0.85f, 1};
  bool pressed() const { return pressed_; }
  void click();

 private:
  friend class UiPointerRouter;
  bool pressed_ = false;
};

// Routes pointer events to interface elements: the topmost raycast target
// under the pointer takes the press; a release over the same element clicks.
class UiPointerRouter : public PointerRouter {
 public:
  bool press(Scene& scene, Vec2 screen) override;
  void release(Scene& scene, Vec2 screen) override;
  // Interface elements in drawing order (later is on top).
  static std::vector<UiElement*> drawOrder(const Scene& scene);
  // Receives the element pressed, if any.
  Ref<UiElement> pressed;
};

// Calls a bound method by name as the scene file binds it. Returns false with
// a message when the component or method is missing.
bool callBinding(Object& target, const std::string& component, const std::string& method,
                 const int* argument, std::string* error);

// Receives pointer down/up/click on a UiElement of the same object.
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;
  virtual void onUiPointerDown() {}
  virtual void onUiPointerUp() {}
  virtual void onUiClick() {}
};

}  // namespace pindora
