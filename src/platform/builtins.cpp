// Registration of the engine's own components, so scene files can use them.
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace pindora {

// A button binding: {"target": ref, "component": "TapToStart", "method":
// "Tap", "argument": 3}. The method is checked once the target is known.
template <>
struct FieldCodec<UiBinding> {
  static constexpr bool hasRefs = true;
  static std::string typeName() { return "button binding"; }
  // Works in two stages. The names and the argument are checked here against the registry; the
  // target object is left to a callback given to deferRef, which receives the object and fills in
  // out.target. A false result comes with the reason in err.
  static bool read(const Json& v, UiBinding& out, FieldLoader& l, std::string& err) {
    // v is const, so a lookup can't insert a missing key; each contains therefore has to come
    // before the lookup of its key.
    bool shaped = v.is_object() && v.contains("target") &&
                  (v["target"].is_string() || v["target"].is_object()) && v.contains("component") &&
                  v["component"].is_string() && v.contains("method") && v["method"].is_string();
    if (!shaped) {
      err = "expected {\"target\": path, \"component\": name, \"method\": name}";
      return false;
    }
    out.component = v["component"].get<std::string>();
    out.method = v["method"].get<std::string>();
    out.hasArgument = v.contains("argument");
    if (out.hasArgument) {
      // The comma operator sets err and still returns false. A fraction such as 3.5 and a quoted
      // "3" are both refused.
      if (!v["argument"].is_number_integer()) return (err = "argument must be an integer"), false;
      out.argument = v["argument"].get<int>();
    }
    // The component type has to be registered before a scene that binds to it is read, or its name
    // counts as unknown here.
    const ComponentType* t = ComponentRegistry::find(out.component);
    if (!t) return (err = "unknown component '" + out.component + "'"), false;
    const MethodInfo* m = t->method(out.method);
    if (!m) return (err = "method '" + out.method + "' not found on " + out.component), false;
    // The binding has to match the method both ways: an argument for a method that takes none is
    // refused, just as a missing one is for a method that needs it. A mismatch thus shows up while
    // the scene is read, not at the first click.
    if (m->takesInt != out.hasArgument) {
      err = out.component + "." + out.method +
            (m->takesInt ? " needs an integer argument" : " takes no argument");
      return false;
    }
    // The callback holds its own copy of the name but only a reference to out, so the binding must
    // stay at the same address until the callback has run.
    std::string comp = out.component;
    return l.deferRef(
        v["target"],
        [&out, comp](Object* o, std::string& e) {
          // The method was checked against the component type alone; this makes sure that the
          // target really carries such a component. out.target is assigned only once that holds.
          if (!o->getByTypeName(comp)) {
            e = "object '" + o->path() + "' has no " + comp + " component";
            return false;
          }
          out.target = o;
          return true;
        },
        err);
  }
  // The target is the one reference in a binding; component and method are plain names.
  static void visit(UiBinding& b, const std::function<void(RefBase&)>& fn) { fn(b.target); }
  static Json write(const UiBinding& b) {
    // An unset target has no path to ask for and is written as an empty string.
    return Json{{"target", b.target ? b.target->path() : ""},
                {"component", b.component},
                {"method", b.method}};
  }
};

// The quoted names are the keys that scene files use, so changing one breaks the scenes that hold
// it, while the C++ member can be renamed freely.
PINDORA_COMPONENT(Camera) {
  t.field("orthographic", &Camera::orthographic);
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("minAspect", &Camera::minAspect);
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("nearClip", &Camera::nearClip);
  t.field("farClip", &Camera::farClip);
  t.field("background", &Camera::background);
  t.field("depth", &Camera::depth);
  t.field("targetTexture", &Camera::targetTexture);
}

PINDORA_COMPONENT(Renderer) {
  t.field("material", &Renderer::material);
  t.field("sortingOrder", &Renderer::sortingOrder);
}

PINDORA_COMPONENT(MeshRenderer) {
  // Brings in what Renderer registers, so material and sortingOrder aren't listed a second time.
  t.base<Renderer>();
  t.field("mesh", &MeshRenderer::mesh);
  t.field("lit", &MeshRenderer::lit);
}

PINDORA_COMPONENT(SpriteRenderer) {
  t.base<Renderer>();
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("colour", &SpriteRenderer::colour);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
}

PINDORA_COMPONENT(TextMesh) {
  t.field("text", &TextMesh::text);
  t.field("colour", &TextMesh::colour);
  t.field("characterSize", &TextMesh::characterSize);
  t.field("font", &TextMesh::font);
  t.field("alignment", &TextMesh::alignment);
}

PINDORA_COMPONENT(Outline) {
  t.field("colour", &Outline::colour);
  t.field("width", &Outline::width);
}

PINDORA_COMPONENT(Light) {
  t.field("colour", &Light::colour);
  t.field("intensity", &Light::intensity);
  t.field("ambient", &Light::ambient);
}

PINDORA_COMPONENT(BoxCollider) {
  t.field("center", &BoxCollider::center);
  t.field("size", &BoxCollider::size);
}

PINDORA_COMPONENT(SphereCollider) {
  t.field("center", &SphereCollider::center);
  t.field("radius", &SphereCollider::radius);
}

// Has no fields to set, but must still be registered for a scene file to name it.
PINDORA_COMPONENT(MeshCollider) {}

PINDORA_COMPONENT(Rigidbody) {
  t.field("mass", &Rigidbody::mass);
  t.field("drag", &Rigidbody::drag);
  t.field("angularDrag", &Rigidbody::angularDrag);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
}

PINDORA_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  // A button binding has to use the registered name with its capital: "Play" is found, the C++
  // name "play" is not.
  t.method("Play", &AudioSource::play);
  t.method("Stop", &AudioSource::stop);
}

PINDORA_COMPONENT(UiCanvas) {
  t.field("sortingOrder", &UiCanvas::sortingOrder);
  t.field("referenceSize", &UiCanvas::referenceSize);
}

PINDORA_COMPONENT(UiElement) {
  t.field("anchorMin", &UiElement::anchorMin);
  t.field("anchorMax", &UiElement::anchorMax);
  t.field("pivot", &UiElement::pivot);
  t.field("position", &UiElement::position);
  t.field("size", &UiElement::size);
  t.field("raycastTarget", &UiElement::raycastTarget);
}

PINDORA_COMPONENT(UiImage) {
  t.base<UiElement>();
  t.field("colour", &UiImage::colour);
  t.field("sprite", &UiImage::sprite);
  t.field("texture", &UiImage::texture);
  t.field("cornerRadius", &UiImage::cornerRadius);
  t.field("preserveAspect", &UiImage::preserveAspect);
}

PINDORA_COMPONENT(UiText) {
  t.base<UiElement>();
  t.field("text", &UiText::text);
  t.field("colour", &UiText::colour);
  t.field("fontSize", &UiText::fontSize);
  t.field("font", &UiText::font);
  t.field("alignment", &UiText::alignment);
  t.field("bold", &UiText::bold);
}

PINDORA_COMPONENT(UiButton) {
  // UiImage in turn builds on UiElement, so a button gets its colour and sprite from the one and
  // its anchors, position and size from the other.
  t.base<UiImage>();
  // Button bindings are read by the FieldCodec specialisation above. It has to stand before this
  // use, since C++ doesn't allow a template to be specialised after it has been instantiated for
  // the same type.
  t.field("onClick", &UiButton::onClick);
  t.field("interactable", &UiButton::interactable);
  t.field("pressedColour", &UiButton::pressedColour);
  // Registering the method lets a binding name it, so one button can click another.
  t.method("Click", &UiButton::click);
}

}  // namespace pindora
