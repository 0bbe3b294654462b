/*
 * Lays out interface elements in screen pixels, finds the one under the pointer and turns a press
 * and release into handler calls and button bindings. drawOrder() lists elements from bottom to
 * top, and hit testing walks that list backwards, so what is seen on top is hit first. press()
 * remembers its element for release(), which clicks only if the same element is still topmost
 * there. Handlers and bindings may destroy objects, so the code copies lists and checks for life
 * between calls.
 */
#include "platform/ui.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/registry.h"

namespace pindora {

// The smaller ratio is used so that the whole reference area fits: with a 1280 x 720 reference, a
// 1920 x 1080 screen gives 1.5 and 1280 x 1080 gives 1.
float UiCanvas::scaleFactor(const Input& in) const {
  return std::min(in.screenWidth / referenceSize.x, in.screenHeight / referenceSize.y);
}

UiCanvas* UiElement::canvas() const {
  for (Object* o = &object(); o; o = o->parent()) {
    if (auto* c = o->get<UiCanvas>()) return c;
  }
  return nullptr;
}

// Works down from the parent's rectangle by recursion; directly under a canvas, or under an object
// with no element, the screen is the parent. At 1920 x 1080 with scale 1.5, a default element has
// both anchors at x 960, a width of 150 and so a left edge at 885.
ScreenRect UiElement::screenRect() const {
  const Input& in = scene().input();
  ScreenRect parentRect{0, 0, static_cast<float>(in.screenWidth),
                        static_cast<float>(in.screenHeight)};
  Object* p = object().parent();
  if (p && !p->get<UiCanvas>()) {
    if (auto* pe = p->get<UiElement>()) parentRect = pe->screenRect();
  }
  UiCanvas* c = canvas();
  float scale = c ? c->scaleFactor(in) : 1.0f;
  Vec2 s = Vec2(object().localScale());
  float ax0 = parentRect.x + anchorMin.x * parentRect.width;
  float ay0 = parentRect.y + anchorMin.y * parentRect.height;
  float ax1 = parentRect.x + anchorMax.x * parentRect.width;
  float ay1 = parentRect.y + anchorMax.y * parentRect.height;
  float w = (ax1 - ax0) + size.x * scale;
  float h = (ay1 - ay0) + size.y * scale;
  float px = ax0 + (ax1 - ax0) * pivot.x + position.x * scale;
  float py = ay0 + (ay1 - ay0) * pivot.y + position.y * scale;
  w *= s.x;
  h *= s.y;
  // The local scale grows the rectangle about its pivot, which stays at (px, py).
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Vec2 UiElement::screenPivot() const {
  const ScreenRect r = screenRect();
  return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

void UiElement::setScreenPivot(Vec2 screen) {
  const UiCanvas* c = canvas();
  const float scale = c ? c->scaleFactor(scene().input()) : 1.0f;
  // The pivot moves by the offset times the canvas scale.
  position += (screen - screenPivot()) / scale;
}

void UiButton::click() {
  if (!interactable) return;
  // Copy: a binding may reload the scene or destroy this button.
  std::vector<UiBinding> bindings = onClick;
  for (auto& b : bindings) {
    Object* t = b.target.get();
    if (!t) continue;
    std::string err;
    if (!callBinding(*t, b.component, b.method, b.hasArgument ? &b.argument : nullptr, &err)) {
      logWarning("Button '" + object().path() + "': " + err);
    }
  }
}

// Parents come before children, so children are drawn over them. An inactive object drops its
// whole subtree, while a disabled element drops only itself.
static void collectUi(Object* o, std::vector<UiElement*>& out) {
  if (!o->activeSelf()) return;
  for (auto& c : o->components()) {
    if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->enabled()) out.push_back(e);
  }
  for (auto& ch : o->children()) collectUi(ch.get(), out);
}

std::vector<UiElement*> UiPointerRouter::drawOrder(const Scene& scene) {
  std::vector<UiCanvas*> canvases;
  for (UiCanvas* c : scene.findComponents<UiCanvas>()) {
    // Nested canvases are drawn with their parent canvas.
    Object* p = c->object().parent();
    bool nested = false;
    for (; p; p = p->parent()) {
      if (p->get<UiCanvas>()) nested = true;
    }
    if (!nested && c->enabled()) canvases.push_back(c);
  }
  // Stable, so canvases of equal sortingOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](UiCanvas* a, UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiElement*> out;
  for (UiCanvas* c : canvases) collectUi(&c->object(), out);
  return out;
}

static UiElement* topmostAt(const Scene& scene, Vec2 p) {
  auto order = UiPointerRouter::drawOrder(scene);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    UiElement* e = *it;
    // A button is a target even without raycastTarget, and even when not interactable: it then
    // takes the press but click() does nothing.
    bool target = e->raycastTarget || dynamic_cast<UiButton*>(e);
    if (target && e->screenRect().contains(p)) return e;
  }
  return nullptr;
}

static void notify(Object& o, void (UiPointerHandler::*fn)()) {
  std::vector<Component*> list;
  for (auto& c : o.components()) list.push_back(c.get());
  forEachAlive(list, [fn](Component* c) {
    if (!c->isActiveAndEnabled()) return;
    if (auto* h = dynamic_cast<UiPointerHandler*>(c)) (h->*fn)();
  });
}

bool UiPointerRouter::press(Scene& scene, Vec2 screen) {
  UiElement* e = topmostAt(scene, screen);
  if (!e) return false;
  pressed = e;
  if (auto* b = dynamic_cast<UiButton*>(e); b && b->interactable) b->pressed_ = true;
  notify(e->object(), &UiPointerHandler::onUiPointerDown);
  return true;
}

void UiPointerRouter::release(Scene& scene, Vec2 screen) {
  UiElement* e = pressed.get();
  pressed = nullptr;
  if (!e) return;
  auto* b = dynamic_cast<UiButton*>(e);
  if (b) b->pressed_ = false;
  // The handlers may destroy the element, so its life record is held here and checked before e or
  // b is used again.
  LifePtr life = e->life();
  notify(e->object(), &UiPointerHandler::onUiPointerUp);
  if (!life->ptr || topmostAt(scene, screen) != e) return;
  notify(e->object(), &UiPointerHandler::onUiClick);
  if (life->ptr && b) b->click();
}

bool callBinding(Object& target, const std::string& component, const std::string& method,
                 const int* argument, std::string* error) {
  Component* c = target.getByTypeName(component);
  auto fail = [&](std::string m) {
    if (error) *error = std::move(m);
    return false;
  };
  if (!c) return fail("object '" + target.path() + "' has no " + component + " component");
  const MethodInfo* m = c->type()->method(method, argument != nullptr);
  if (!m) return fail(component + " has no bindable method '" + method + "'");
  // Past this check a missing argument means the method takes none, so the 0 passed below is a
  // mere filler.
  if (m->takesInt && !argument) return fail(component + "." + method + " needs an integer");
  m->call(*c, argument ? *argument : 0);
  return true;
}

}  // namespace pindora
