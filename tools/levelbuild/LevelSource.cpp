/*
 * Turns one level folder into a checked LevelSource from its level.json, its folder name and the
 * path of picture.svg, which must exist but is not opened here. The first fault found throws a
 * LevelError, so a level that is returned has passed all these checks. Field paths such as
 * stencils[2].palette[0].colour are built up on the way down, so the message names the exact spot.
 */
#include <cctype>
#include <fstream>

#include "LevelBuild.h"

namespace levelbuild {
namespace {

using nlohmann::json;

// An empty field leaves out the middle part, for faults of the file as a whole. Because it never
// returns, callers may use a value straight after the check that guards it.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& field,
                       const std::string& what) {
  throw LevelError(file.string() + ": " + (field.empty() ? "" : field + ": ") + what);
}

// The object must already be known to be a JSON object. The contains test has to come first, since
// operator[] on a const json must not be given a missing key.
std::string readString(const json& object, const char* key, const std::filesystem::path& file,
                       const std::string& where) {
  const std::string field = where.empty() ? key : where + "." + key;
  if (!object.contains(key)) fail(file, field, "missing");
  if (!object[key].is_string()) fail(file, field, "must be a text");
  std::string value = object[key].get<std::string>();
  if (value.empty()) fail(file, field, "must not be empty");
  return value;
}

bool isHexColour(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // The cast matters: isxdigit is undefined for negative values, which a plain char holding a
    // non-ASCII byte can have.
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// An entry is either a bare colour string or an object with a colour and an optional price.
// Without a price, swatch.price keeps its default.
Swatch readSwatch(const json& entry, const std::filesystem::path& file, const std::string& field) {
  Swatch swatch;
  const json* colour = &entry;
  if (entry.is_object()) {
    if (!entry.contains("colour")) fail(file, field + ".colour", "missing");
    colour = &entry["colour"];
    if (entry.contains("price")) {
      const json& price = entry["price"];
      // The range is tested as long long before the value is narrowed to int. A number written 5.0
      // is refused, because JSON parsing makes it a float.
      if (!price.is_number_integer() || price.get<long long>() <= 0 ||
          price.get<long long>() > 1000000) {
        fail(file, field + ".price", "must be a whole number of diamonds from 1 to 1000000");
      }
      swatch.price = price.get<int>();
    }
  }
  if (!colour->is_string() || !isHexColour(colour->get<std::string>())) {
    fail(file, entry.is_object() ? field + ".colour" : field,
         "must be a colour written \"#rrggbb\"");
  }
  swatch.colour = colour->get<std::string>();
  for (char& c : swatch.colour) c = char(std::tolower(static_cast<unsigned char>(c)));
  return swatch;
}

}  // namespace

LevelSource readLevel(const std::filesystem::path& dir) {
  LevelSource level;
  level.dir = dir;
  level.folder = dir.filename().string();
  level.svg = dir / "picture.svg";
  const std::filesystem::path file = dir / "level.json";

  std::ifstream in(file);
  if (!in) fail(file, "", "cannot be read (every level folder needs a level.json)");
  if (!std::filesystem::is_regular_file(level.svg)) {
    fail(level.svg, "", "missing (every level folder needs its drawing as picture.svg)");
  }
  // With exceptions off, bad JSON gives a discarded value, so it is reported as a LevelError like
  // the other faults.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) fail(file, "", "is not valid JSON");
  if (!doc.is_object()) fail(file, "", "must hold a JSON object");

  level.name = readString(doc, "name", file, "");
  if (!doc.contains("stencils") || !doc["stencils"].is_array() || doc["stencils"].empty()) {
    fail(file, "stencils", "must be a list of at least one stencil");
  }
  const json& stencils = doc["stencils"];
  for (std::size_t k = 0; k < stencils.size(); ++k) {
    const std::string where = "stencils[" + std::to_string(k) + "]";
    const json& entry = stencils[k];
    if (!entry.is_object()) fail(file, where, "must be an object");
    StencilSource stencil;
    stencil.name = readString(entry, "name", file, where);
    const bool hasGroup = entry.contains("group");
    const bool hasMask = entry.contains("mask");
    // The two flags are equal when both keys are present or both are absent, and either case is
    // refused.
    if (hasGroup == hasMask) {
      fail(file, where, "needs exactly one of \"group\" (an SVG group id) or \"mask\" (a PNG)");
    }
    if (hasGroup) {
      stencil.group = readString(entry, "group", file, where);
    } else {
      stencil.maskImage = dir / readString(entry, "mask", file, where);
    }
    if (!entry.contains("palette") || !entry["palette"].is_array()) {
      fail(file, where + ".palette", "must be a list of colours");
    }
    const json& palette = entry["palette"];
    if (palette.size() < std::size_t(kMinPaletteColours) ||
        palette.size() > std::size_t(kMaxPaletteColours)) {
      fail(file, where + ".palette",
           "holds " + std::to_string(palette.size()) + " colours, needs " +
               std::to_string(kMinPaletteColours) + " to " + std::to_string(kMaxPaletteColours));
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
      stencil.palette.push_back(
          readSwatch(palette[i], file, where + ".palette[" + std::to_string(i) + "]"));
    }
    level.stencils.push_back(std::move(stencil));
  }
  return level;
}

}  // namespace levelbuild
