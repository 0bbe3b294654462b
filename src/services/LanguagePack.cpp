/*
 * Rewrites the scene's labels into one language, on enabling and again on every update.
 * translateScene() passes over labels that still hold what it last left there and sends the others
 * through rewrite(), which looks them up in two maps: English to this language, and back. The maps
 * hold patterns with the digits taken out, so a lookup first splits a label into pattern and
 * numbers and afterwards fills the numbers in again. The table is read on the first lookup, not on
 * creation.
 */
#include "services/LanguagePack.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace pindora {

PINDORA_COMPONENT(LanguagePack) {
  t.field("Code", &LanguagePack::Code);
  t.field("Name", &LanguagePack::Name);
  t.field("Table", &LanguagePack::Table);
  t.field("Source", &LanguagePack::Source);
  // After every other update, so labels written this frame are drawn translated.
  t.order(1000);
}

// "Level 12 of 30" gives "Level {} of {}" and the numbers "12" and "30". A "{}" already in the
// text passes through unchanged, so a table key may be written either with it or with a sample
// number. Digits stay text, which keeps leading zeros.
std::string LanguagePack::pattern(const std::string& text, std::vector<std::string>* numbers) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (numbers) numbers->push_back(text.substr(i, j - i));
      out += "{}";
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Puts the numbers back into the "{}" of a pattern, in order.
static std::string fill(const std::string& pat, const std::vector<std::string>& numbers) {
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < pat.size(); ++i) {
    // Numbers go in from left to right, so a translation cannot swap them. A "{}" beyond the last
    // number stays as it is, and numbers left over are dropped.
    if (pat.compare(i, 2, "{}") == 0 && n < numbers.size()) {
      out += numbers[n++];
      ++i;
    } else {
      out += pat[i];
    }
  }
  return out;
}

void LanguagePack::load(Loaded& into) const {
  // Set before anything can fail, so a missing or broken table is tried and logged once, not on
  // every lookup.
  into.done = true;
  if (Table.empty()) return;
  std::string path = Assets(Assets::defaultRoots()).resolve(Table);
  std::ifstream in(path.empty() ? Table : path, std::ios::binary);
  if (!in) {
    logWarning(Table + ": the language table cannot be read; " + Name + " shows English");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last two arguments make a syntax error return a discarded value instead of throwing, and
  // let the table contain comments.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("texts") ||
      !doc["texts"].is_object()) {
    logWarning(Table + ": not a language table (a JSON object with \"texts\"); " + Name +
               " shows English");
    return;
  }
  for (auto& [english, translated] : doc["texts"].items()) {
    if (!translated.is_string()) {
      logWarning(Table + ": texts: \"" + english + "\": expected a text");
      continue;
    }
    // Keys and texts are kept as patterns, so numbers match any number.
    std::string key = pattern(english), value = pattern(translated.get<std::string>());
    into.forward[key] = value;
    // When two English texts share a translation, emplace keeps the first one met, so the way back
    // to English gives that one.
    into.backward.emplace(value, key);
  }
}

const LanguagePack::Loaded& LanguagePack::table() const {
  if (!loaded_.done) load(loaded_);
  return loaded_;
}

std::optional<std::string> LanguagePack::translate(const std::string& english) const {
  std::vector<std::string> numbers;
  auto& t = table().forward;
  auto it = t.find(pattern(english, &numbers));
  if (it == t.end()) return std::nullopt;
  return fill(it->second, numbers);
}

std::optional<std::string> LanguagePack::english(const std::string& translated) const {
  std::vector<std::string> numbers;
  auto& t = table().backward;
  auto it = t.find(pattern(translated, &numbers));
  if (it == t.end()) return std::nullopt;
  return fill(it->second, numbers);
}

std::vector<std::string> LanguagePack::keys() const {
  std::vector<std::string> out;
  for (auto& [k, v] : table().forward) out.push_back(k);
  return out;
}

// If German has turned "Level 3" into "Stufe 3", a pack that lacks "Stufe {}" asks its siblings,
// gets "Level 3" from the German one and translates that. A text nobody knows comes back
// unchanged.
std::string LanguagePack::rewrite(const std::string& text) const {
  std::string source = text;
  if (!translate(text)) {
    // Perhaps written by another language of the same variants: back to
    // English through that language's table.
    if (Object* parent = object().parent()) {
      for (auto& sibling : parent->children()) {
        auto* other = sibling->get<LanguagePack>();
        if (!other || other == this) continue;
        if (auto e = other->english(text)) {
          source = *e;
          break;
        }
      }
    }
  }
  // The source language needs only the way back to English and does not apply its own table.
  if (Source) return source;
  return translate(source).value_or(source);
}

void LanguagePack::translateScene() {
  auto visit = [this](Component* c, std::string& text) {
    auto it = written_.find(c);
    // The life is compared as well as the address, because a new component may be created where a
    // destroyed one was.
    if (it != written_.end() && it->second.life == c->life() && it->second.text == text) return;
    std::string now = rewrite(text);
    if (now != text) text = now;
    // Remembers the text as it now stands, translated or not, so the next frame neither translates
    // the pack's own output nor looks up an unknown label again.
    written_[c] = {c->life(), text};
  };
  Scene& s = scene();
  for (UiText* t : s.findComponents<UiText>()) visit(t, t->text);
  for (TextMesh* t : s.findComponents<TextMesh>()) visit(t, t->text);
  // Entries of destroyed components are swept out only once the map has grown past this size;
  // those of living ones stay.
  if (written_.size() > 4096) {
    std::erase_if(written_, [](auto& e) { return !e.second.life->ptr; });
  }
}

void LanguagePack::onEnable() {
  translateScene();
}

void LanguagePack::onUpdate() {
  translateScene();
}

}  // namespace pindora
