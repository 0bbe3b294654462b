#pragma once
// Colour-blind help on a palette swatch. With the "ColourHelp" setting on,
// each swatch wears a symbol for its colour family (hollow for a light shade,
// doubled for a dark one), distinct within its palette, and picking a swatch
// shows the colour's name. Two shades that share a symbol in one palette are
// numbered, in the mark and in the name alike ("■■2", "Dark blue 2").

#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/texture.h"
#include "stencils/StoreKeys.h"

namespace pindora {

class FadingLabel;

class SwatchMark : public Component {
 public:
  static constexpr const char* kKey = keys::kColourHelp;
  // The template of the symbol: an object with a TextMesh in it.
  Ref<Object> MarkSample;
  Ref<FadingLabel> NameLabel;

  void onEnable() override;
  void onPointerRelease() override;

  // A colour's family name, with "Light " or "Dark " before it for a shade.
  static std::string colourName(const Colour& c);
  // Every name colourName can give.
  static std::vector<std::string> allNames();
  // The symbol for a colour; the same for colours of one name.
  static std::string symbol(const Colour& c);

  const std::string& markText() const { return markText_; }

 private:
  bool helpOn() const;
  bool isClear() const;
  Colour colour() const;
  void place();

  Ref<Object> mark_;
  std::string markText_;
  std::string nameText_;
};

}  // namespace pindora
