#pragma once
// The scene file: objects, components and their field values as JSON, with
// templates, includes and shared materials. docs/scene-format.md describes
// the format for content authors.
//
// load() reads a file and everything it includes into a blueprint; build()
// creates the blueprint's objects in a scene that is being built, and can be
// called again for every scene load. Every problem found is one line
// "FILE: OBJECT/PATH: FIELD: message"; a scene with any such line does not
// start.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace pindora {

class Assets;

class SceneFile {
 public:
  using Json = nlohmann::json;

  // Reads path and its includes. Returns false when any file cannot be read
  // or parsed, or when includes clash; errors() then says why.
  bool load(const std::string& path);
  // The same for a text already in memory; includes are looked up relative
  // to the folder of path.
  bool loadText(const std::string& path, const std::string& text);

  // Creates the objects in scene, which must be building. Appends one line
  // per problem to errors and returns false when there is any; the objects
  // made so far are then destroyed at the end of the frame.
  bool build(Scene& scene, Assets& assets, std::vector<std::string>& errors) const;

  const std::string& path() const { return path_; }
  const std::vector<std::string>& errors() const { return loadErrors_; }
  // True when every file was read and parsed, so that build() can report the
  // problems in the objects along with those at the top level.
  bool parsed() const { return !unreadable_; }

  // A JSON value and the file it was written in.
  struct Source {
    const Json* json = nullptr;
    std::string file;
  };

 private:
  bool readFile(const std::string& path, const std::string& text, std::vector<std::string>& stack);

  std::string path_;
  // Parsed documents; Source::json points into them, so they never move.
  std::vector<std::unique_ptr<Json>> documents_;
  std::vector<Source> objects_;
  std::map<std::string, Source> templates_;
  std::map<std::string, Source> materials_;
  std::vector<std::string> loadErrors_;
  // A file could not be read or parsed, as opposed to problems in what was.
  bool unreadable_ = false;
};

// A scene builder that builds file and logs every problem as one line.
SceneBuilder makeSceneBuilder(std::shared_ptr<const SceneFile> file, Assets& assets);

}  // namespace pindora
