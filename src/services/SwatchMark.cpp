/*
 * Sorts a colour into a family and a shade by hue, saturation and brightness, and turns that pair
 * into a symbol and a name. onEnable builds the mark the first time it runs with the help on, and
 * afterwards only switches it; a release on the swatch shows the name. place() numbers a swatch by
 * the siblings before it, so the result depends on the child order of the palette.
 */
#include "services/SwatchMark.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"
#include "services/FadingLabel.h"
#include "stencils/AutoSetColor.h"
#include "stencils/LockColor.h"

namespace pindora {

PINDORA_COMPONENT(SwatchMark) {
  t.field("MarkSample", &SwatchMark::MarkSample);
  t.field("NameLabel", &SwatchMark::NameLabel);
}

namespace {

struct Family {
  const char* name;
  const char* filled;
  const char* hollow;  // null: the family has no shades
};

// Shapes stand for families, so the same colour wears the same symbol in
// every palette; a hollow shape is the light shade.
constexpr Family kFamilies[] = {
    {"red", "▲", "△"},      {"orange", "◆", "◇"},    {"yellow", "★", "☆"},
    {"green", "●", "○"},    {"turquoise", "⬢", "⬡"}, {"blue", "■", "□"},
    {"purple", "♠", "♤"},   {"pink", "♥", "♡"},      {"brown", "♣", "♧"},
    {"grey", "▼", nullptr}, {"white", "✚", nullptr}, {"black", "✖", nullptr},
};

enum class Shade { Plain, Light, Dark };

struct Named {
  const Family* family;
  Shade shade;
};

// A name that is not in the table falls back to the first row, red. The table lives for the whole
// run, so Named can keep a pointer to the row.
const Family& family(const char* name) {
  for (auto& f : kFamilies) {
    if (std::string(f.name) == name) return f;
  }
  return kFamilies[0];
}

Named classify(const Colour& c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  float v = mx, s = mx > 0 ? (mx - mn) / mx : 0;
  // With so little spread the hue means nothing. Leaving here also keeps d from being zero in the
  // divisions below.
  if (s < 0.15f || mx - mn < 0.06f) {
    if (v > 0.9f) return {&family("white"), Shade::Plain};
    if (v < 0.2f) return {&family("black"), Shade::Plain};
    return {&family("grey"), Shade::Plain};
  }
  float d = mx - mn, h;
  if (mx == c.r) {
    // Adding 6 and taking the remainder brings a negative hue round the circle: (1, 0, 0.1) gives
    // 5.9 * 60 = 354, which is red, instead of -6.
    h = 60 * std::fmod((c.g - c.b) / d + 6, 6.0f);
  } else if (mx == c.g) {
    h = 60 * ((c.b - c.r) / d + 2);
  } else {
    h = 60 * ((c.r - c.g) / d + 4);
  }
  const char* name;
  if (h < 12 || h >= 350) {
    name = "red";
  } else if (h < 42) {
    name = "orange";
  } else if (h < 68) {
    name = "yellow";
  } else if (h < 160) {
    name = "green";
  } else if (h < 195) {
    name = "turquoise";
  } else if (h < 255) {
    name = "blue";
  } else if (h < 295) {
    name = "purple";
  } else {
    name = "pink";
  }
  // Dull orange and red are brown.
  if ((std::string(name) == "orange" || std::string(name) == "red") && v < 0.72f && s > 0.15f &&
      v > 0.2f) {
    // The shade is still chosen below: brown is plain from a brightness of 0.65 and dark under it,
    // so (0.6, 0.35, 0.1), hue 30, ends as dark brown.
    name = "brown";
  }
  Shade shade = Shade::Plain;
  if (v > 0.82f && s < 0.5f) {
    shade = Shade::Light;
  } else if (v < 0.65f) {
    shade = Shade::Dark;
  }
  return {&family(name), shade};
}

std::string capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// A family without a hollow symbol keeps its bare name whatever the shade.
std::string nameOf(const Family& f, Shade shade) {
  if (!f.hollow || shade == Shade::Plain) return capitalised(f.name);
  return std::string(shade == Shade::Light ? "Light " : "Dark ") + f.name;
}

}  // namespace

std::string SwatchMark::colourName(const Colour& c) {
  Named n = classify(c);
  return nameOf(*n.family, n.shade);
}

std::vector<std::string> SwatchMark::allNames() {
  std::vector<std::string> out;
  for (auto& f : kFamilies) {
    out.push_back(nameOf(f, Shade::Plain));
    if (f.hollow) {
      out.push_back(nameOf(f, Shade::Light));
      out.push_back(nameOf(f, Shade::Dark));
    }
  }
  return out;
}

std::string SwatchMark::symbol(const Colour& c) {
  Named n = classify(c);
  if (n.shade == Shade::Light && n.family->hollow) return n.family->hollow;
  if (n.shade == Shade::Dark && n.family->hollow)
    return std::string(n.family->filled) + n.family->filled;
  return n.family->filled;
}

bool SwatchMark::helpOn() const {
  return scene().store().getInt(kKey, 0) != 0;
}

bool SwatchMark::isClear() const {
  auto* set = get<AutoSetColor>();
  return set && set->ClearButton;
}

Colour SwatchMark::colour() const {
  // The swatch's own colour, also while it shows gray.
  if (auto* lock = get<LockColor>(); lock && lock->OriginalMaterial) {
    return lock->OriginalMaterial->colour;
  }
  auto* r = get<MeshRenderer>();
  return r && r->material ? r->material->colour : Colour::white();
}

void SwatchMark::place() {
  Object& swatch = object();
  markText_ = symbol(colour());
  nameText_ = colourName(colour());
  // Two shades that share a symbol in one palette are told apart by a number.
  if (Object* palette = swatch.parent()) {
    int same = 0;
    // Only earlier siblings count, so the first swatch with a symbol stays bare and the second
    // gets 2. markText_ must still be the bare symbol here, as it is what the others are compared
    // with.
    for (auto& sibling : palette->children()) {
      if (sibling.get() == &swatch) break;
      auto* other = sibling->get<SwatchMark>();
      if (other && !other->isClear() && symbol(other->colour()) == markText_) ++same;
    }
    if (same > 0) markText_ += std::to_string(same + 1);
    // The name says the number too, so it matches the mark.
    nameText_ = colourName(colour()) + (same > 0 ? " " + std::to_string(same + 1) : "");
  }
  Object* mark = scene().instantiate(*MarkSample);
  // Beside the lock and price of a locked swatch, towards its far rim.
  mark->setPosition(swatch.position() + Vec3(0.2f, 0.06f, 0));
  mark->setActive(true);
  mark->setParent(&swatch, true);
  if (auto* text = mark->getInChildren<TextMesh>(true)) {
    text->text = markText_;
    Colour c = colour();
    // Weighted brightness picks a text colour that stands out: yellow (1, 0.9, 0) gives 0.83 and
    // dark text, pure blue gives 0.11 and white.
    float light = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    text->colour = light > 0.55f ? Colour{0.2f, 0.17f, 0.3f, 1} : Colour::white();
  }
  mark_ = mark;
}

void SwatchMark::onEnable() {
  if (isClear() || !MarkSample) return;
  bool on = helpOn();
  // The setting is read here and not watched, so a change made while the swatch is enabled reaches
  // the mark at the next enabling.
  if (on && !mark_) place();
  if (mark_) mark_->setActive(on);
}

void SwatchMark::onPointerRelease() {
  if (isClear() || !helpOn() || !NameLabel) return;
  // nameText_ is empty until place() has run, for instance when the help was turned on after this
  // swatch was enabled; the name then comes without a number.
  NameLabel->show(nameText_.empty() ? colourName(colour()) : nameText_);
}

}  // namespace pindora
