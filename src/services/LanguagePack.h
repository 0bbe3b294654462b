#pragma once
// The texts of one interface language. Each variant object of MultiLanguage
// carries one; while its object is active it rewrites every label of the
// scene (interface texts and 3D text meshes) into its language, including
// labels that code writes later, such as "Level 3".
//
// The table is a JSON file of English text -> translated text. A run of
// digits in a label matches "{}" in a key, so "Level {}" serves every level
// number. A label already in another language of the same MultiLanguage is
// read back to English through that language's table first. A label the
// table lacks is left as it is.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene.h"

namespace pindora {

class LanguagePack : public Component {
 public:
  // The language's code ("de") and its name in itself ("Deutsch").
  std::string Code;
  std::string Name;
  // A content path of the table, such as "scene/lang/de.json".
  std::string Table;
  // The language the scene is written in: its table may be empty.
  bool Source = false;

  // Called last in the frame's updates, so labels written this frame are
  // caught before drawing.
  void onEnable() override;
  void onUpdate() override;

  // The text in this language, if the table has it.
  std::optional<std::string> translate(const std::string& english) const;
  // The English text of a text in this language, if the table has it.
  std::optional<std::string> english(const std::string& translated) const;
  // The table's keys: the English texts it covers.
  std::vector<std::string> keys() const;

  // A label text with each run of digits replaced by "{}", and the runs.
  static std::string pattern(const std::string& text, std::vector<std::string>* numbers = nullptr);

 private:
  struct Loaded {
    bool done = false;
    std::unordered_map<std::string, std::string> forward;
    std::unordered_map<std::string, std::string> backward;
  };
  const Loaded& table() const;
  void load(Loaded& into) const;
  // What a label should read in this language.
  std::string rewrite(const std::string& text) const;
  void translateScene();

  mutable Loaded loaded_;
  struct Written {
    LifePtr life;
    std::string text;
  };
  std::unordered_map<const Component*, Written> written_;
};

}  // namespace pindora
