// The scene file: load errors, templates with overrides and reference
// remapping, includes, bindings and execution order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scenefile.h"
#include "platform/ui.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

// Records its callbacks, in order, into one list shared by all instances.
class Probe : public Component {
 public:
  std::string Label;
  int Count = 0;
  float Speed = 1;
  Ref<Object> Target;
  Ref<Probe> Peer;
  std::vector<Ref<Object>> Targets;
  TexturePtr Picture;

  // The list is built at first use and lives for the whole run, so lines from one test would reach
  // the next; the fixture's SetUp clears it.
  static std::vector<std::string>& log() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Label is read when the callback runs, so the scene file's values must already be in the fields
  // before onCreate.
  void onCreate() override { log().push_back("create " + Label); }
  void onEnable() override { log().push_back("enable " + Label); }
  void onStart() override { log().push_back("start " + Label); }
  void Tap() { log().push_back("tap " + Label); }
  // Takes an argument so that a binding which gives none can be tested.
  void TapN(int n) { log().push_back("tap " + Label + " " + std::to_string(n)); }
};

// The names given here are the keys a scene file may use. Any other key in a Probe entry is
// reported as an unknown field, and a binding can call only the methods listed.
PINDORA_TEST_COMPONENT(Probe) {
  t.field("Label", &Probe::Label);
  t.field("Count", &Probe::Count);
  t.field("Speed", &Probe::Speed);
  t.field("Target", &Probe::Target);
  t.field("Peer", &Probe::Peer);
  t.field("Targets", &Probe::Targets);
  t.field("Picture", &Probe::Picture);
  t.method("Tap", &Probe::Tap);
  t.method("TapN", &Probe::TapN);
}

// Runs before components of the default order unless the file says otherwise.
class EarlyProbe : public Probe {};

PINDORA_TEST_COMPONENT(EarlyProbe) {
  // Brings in Probe's fields, so an EarlyProbe entry can set Label as a Probe entry does.
  t.base<Probe>();
  t.order(-10);
}

// Declares what it cannot work without, as the game's components do.
class Needy : public Component {
 public:
  Ref<Object> Target;
  TexturePtr Picture;
  int Count = 0;
};

// Works with a Probe it finds below itself.
class Leaning : public Component {};

PINDORA_TEST_COMPONENT(Leaning) {
  // With true the partner may also sit on an object below; the message for a missing one says "on
  // its object or one below it".
  t.needsComponent<Probe>(true);
}

// Takes a Probe from the object tagged "Prober".
class Borrowing : public Component {};

PINDORA_TEST_COMPONENT(Borrowing) {
  // Asks for two things, an object with the tag and a Probe on the first such object. Each has its
  // own error line.
  t.needsTag<Probe>("Prober");
}

PINDORA_TEST_COMPONENT(Needy) {
  // A required reference counts as missing when it is left out, set to null, or names an object
  // that does not exist.
  t.field("Target", &Needy::Target).required();
  t.required("Picture", &Needy::Picture);
  t.field("Count", &Needy::Count);
  // No component type is given, so it is enough that some object in the scene has the tag.
  t.needsTag("Needed");
  // A second Needy is reported at the later object, and the line names the one found first.
  t.single();
  // Each text pushed here becomes one error line, with file, object path and type put in front:
  // "A: Needy: Count must not be negative".
  t.check([](const Needy& n, std::vector<std::string>& problems) {
    if (n.Count < 0) problems.push_back("Count must not be negative");
  });
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kData = test::sourcePath("tests/platform/data/format");

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::log().clear(); }

  // Builds text as the file "scene.json"; returns the error lines.
  std::vector<std::string> build(const std::string& text, bool expectOk) {
    file = std::make_shared<SceneFile>();
    std::vector<std::string> errors;
    // The path serves only to name the file in messages; the content comes from text, even though
    // a scene.json does exist in that folder.
    bool ok = file->loadText(kData + "/scene.json", text);
    if (ok) {
      // The order matters: beginBuild opens the scene for building, and finishBuild follows only a
      // build without errors. After a failed one the scene is left as build leaves it, and no
      // callback may have run.
      f.scene->beginBuild();
      ok = file->build(*f.scene, assets, errors);
      if (ok) f.scene->finishBuild();
    } else {
      // Errors come from two places. If loading fails, build is never called and the file object
      // holds the lines; otherwise build fills the vector.
      errors = file->errors();
    }
    // Shows the first error line with the failure, and guards against an empty list.
    EXPECT_EQ(ok, expectOk) << (errors.empty() ? "" : errors[0]);
    return errors;
  }

  // Null when the object is missing, which is also recorded as a failure, or when it has no Probe.
  // Callers that read through the result rely on the path being right.
  Probe* probe(const std::string& path) {
    Object* o = f.scene->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->get<Probe>() : nullptr;
  }

  test::SceneFixture f;
  // The one content folder is the test data, so "picture.png" in the scenes below is looked up
  // there.
  Assets assets{{kData}};
  std::shared_ptr<SceneFile> file;
};

TEST_F(SceneFileTest, EachLoadErrorIsOneLineNamingFilePathAndField) {
  const std::string at = kData + "/scene.json: ";
  struct Case {
    const char* what;
    std::string json;
    // The whole expected line. It is compared in full, so a change of wording in the loader has to
    // be made here too.
    std::string line;
  } cases[] = {
      {"unknown component",
       R"({"objects": [{"name": "Drawing", "components": [{"type": "Recordr"}]}]})",
       at + "Drawing: unknown component 'Recordr'"},
      {"unknown field",
       R"({"objects": [{"name": "Drawing", "components": [{"type": "Probe", "Whitee": 1}]}]})",
       at + "Drawing: Probe.Whitee: unknown field"},
      {"wrong type",
       R"({"objects": [{"name": "Drawing", "components": [{"type": "Probe", "Count": "three"}]}]})",
       at + "Drawing: Probe.Count: expected an integer, found a text"},
      {"wrong type in a list",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Targets": ["A", 4]}]}]})",
       at + "A: Probe.Targets: item 1: expected a reference (\"Path/To/Object\" or {\"ref\": "
            "path}), found an integer"},
      {"dangling reference",
       R"({"objects": [{"name": "Canvas", "children": [{"name": "X", "components": [
            {"type": "Probe", "Target": {"ref": "Canvas/Missing"}}]}]}]})",
       at + "Canvas/X: Probe.Target: no object at 'Canvas/Missing'"},
      {"reference to an object without the component",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Peer": "B"}]},
                       {"name": "B"}]})",
       at + "A: Probe.Peer: object 'B' has no Probe component"},
      {"binding to a missing method",
       R"({"objects": [{"name": "Menu", "components": [{"type": "Probe"}], "children": [
            {"name": "Play", "components": [{"type": "UiButton", "onClick": [
              {"target": "Menu", "component": "Probe", "method": "Tapp"}]}]}]}]})",
       at + "Menu/Play: UiButton.onClick: item 0: method 'Tapp' not found on Probe"},
      {"binding without its argument",
       R"({"objects": [{"name": "Play", "components": [{"type": "Probe"}, {"type": "UiButton",
            "onClick": [{"target": "Play", "component": "Probe", "method": "TapN"}]}]}]})",
       at + "Play: UiButton.onClick: item 0: Probe.TapN needs an integer argument"},
      {"binding to an object without the component",
       R"({"objects": [{"name": "Play", "components": [{"type": "UiButton",
            "onClick": [{"target": "Play", "component": "Probe", "method": "Tap"}]}]}]})",
       at + "Play: UiButton.onClick: object 'Play' has no Probe component"},
      {"missing asset",
       R"({"objects": [{"name": "Drawing", "components": [{"type": "SpriteRenderer", "sprite": "gone.png"}]}]})",
       at + "Drawing: SpriteRenderer.sprite: texture 'gone.png' not found in the content folders"},
      {"unknown template", R"({"objects": [{"template": "Levle", "name": "Level 1"}]})",
       at + "Level 1: template: unknown template 'Levle'"},
      {"override of a missing child",
       R"({"templates": {"T": {"name": "T"}}, "objects": [{"template": "T", "name": "I",
            "set": {"Nope": {"active": false}}}]})",
       at + "I: set: no object at 'Nope' in the instance"},
      {"override of a missing component",
       R"({"templates": {"T": {"name": "T"}}, "objects": [{"template": "T", "name": "I",
            "set": {".": {"Probe": {"Count": 1}}}}]})",
       at + "I: no Probe component to override"},
      {"unknown object key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
       at + "A: unknown key 'postion'"},
      {"bad transform", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
       at + "A: position: expected a list of 3 numbers, found a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so nothing a failed build did can affect the next one.
    f.scene = std::make_unique<Scene>(f.store);
    std::vector<std::string> errors = build(c.json, false);
    // ElementsAre with one entry also fails on extra lines: a fault must not bring follow-up
    // errors with it.
    EXPECT_THAT(errors, ElementsAre(c.line));
  }
}

// Values that once crashed the loader or slipped through it silently.
TEST_F(SceneFileTest, HostileValuesAreOneClearLine) {
  const std::string at = kData + "/scene.json: ";
  // Properly closed brackets, so the text is well-formed JSON and only the limit on depth can
  // refuse it.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  std::string chain = R"({"templates": {)";
  // Each template holds one child made from the next, T0 to T119, and T120 ends the chain.
  // Building T0 would give 121 objects nested in one another, past the limit of 100, though no
  // template contains itself.
  for (int i = 0; i < 120; ++i) {
    chain += "\"T" + std::to_string(i) + "\": {\"name\": \"n\", \"children\": [{\"template\": \"T" +
             std::to_string(i + 1) + "\"}]},";
  }
  chain += R"("T120": {"name": "end"}}, "objects": [{"template": "T0"}]})";
  // The numbers are ones a narrower type would spoil quietly: 4294967296 is 2^32 and would be cut
  // to 0 in 32 bits, 1e300 fits a double but not a float, and a rect at x = 2147483647 with width
  // 10 has a right edge that no 32-bit int can hold.
  struct Case {
    const char* what;
    std::string json;
    // Only a part of the line here, since some messages go on with a range or a limit.
    std::string line;
  } cases[] = {
      {"a number beyond double range",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1e999}]}]})",
       at + "number overflow parsing '1e999'"},
      {"a key given twice", R"({"objects": [{"name": "A", "name": "B"}]})",
       at + "duplicate key 'name' in objects[0]"},
      {"an integer beyond 32 bits",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Count": 4294967296}]}]})",
       at + "A: Probe.Count: integer 4294967296 is out of range (-2147483648 to 2147483647)"},
      {"a negative integer beyond 32 bits",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Count": -2147483649}]}]})",
       at + "A: Probe.Count: integer -2147483649 is out of range"},
      {"a number beyond float range",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1e300}]}]})",
       at + "A: Probe.Speed: number 1e+300 is beyond the range of a float"},
      {"an execution order beyond 32 bits",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "order": 9999999999}]}]})",
       at + "A: Probe.order: integer 9999999999 is out of range"},
      {"a sprite rect that passes the texture by overflow",
       R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer",
            "sprite": {"texture": "picture.png", "rect": [2147483647, 0, 10, 10]}}]}]})",
       at + "A: SpriteRenderer.sprite: sprite rect lies outside the "},
      {"values nested 20000 deep",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Targets": )" + deep +
           "}]}]}",
       at + "values are nested deeper than 256 levels in objects[0].components[0].Targets"},
      {"objects nested through 120 templates", chain, "objects are nested deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.scene = std::make_unique<Scene>(f.store);
    std::vector<std::string> errors = build(c.json, false);
    EXPECT_THAT(errors, ElementsAre(HasSubstr(c.line)));
  }
}

// What a component declares it cannot work without is checked once the
// whole scene is built; each fault is one line and the scene does not start.
TEST_F(SceneFileTest, RequiredFieldsTagsAndChecksAreReported) {
  const std::string at = kData + "/scene.json: ";
  // The object that satisfies Needy's tag and also serves as its Target. Cases that start with it
  // can fail only for the fault they name.
  const std::string tagged = R"({"name": "T", "tag": "Needed"})";
  struct Case {
    const char* what;
    // Just the entries of the "objects" list; the loop below adds the JSON around them.
    std::string objects;
    std::string line;  // empty: the scene builds
  } cases[] = {
      {"everything set", tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Target": "T",
                                                   "Picture": "picture.png"}]})",
       ""},
      {"a reference left out",
       tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Picture": "picture.png"}]})",
       at + "A: Needy.Target: required reference is not set"},
      {"a reference set to null",
       tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Target": null,
                                                   "Picture": "picture.png"}]})",
       at + "A: Needy.Target: required reference is not set"},
      {"a reference that points nowhere",
       tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Target": "Gone",
                                                   "Picture": "picture.png"}]})",
       at + "A: Needy.Target: required reference is not set: no object at 'Gone'"},
      {"an asset left out",
       tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Target": "T"}]})",
       at + "A: Needy.Picture: required value is not set"},
      {"no object with the tag",
       R"({"name": "T"}, {"name": "A", "components": [{"type": "Needy", "Target": "T",
                                                       "Picture": "picture.png"}]})",
       at + "A: Needy: needs an object tagged \"Needed\" and the scene has none"},
      {"a second one",
       tagged +
           R"(, {"name": "A", "components": [{"type": "Needy", "Target": "T", "Picture": "picture.png"}]},
                   {"name": "B", "components": [{"type": "Needy", "Target": "T", "Picture": "picture.png"}]})",
       at + "B: Needy: a scene holds one Needy and 'A' has another"},
      {"a check of the type",
       tagged + R"(, {"name": "A", "components": [{"type": "Needy", "Target": "T",
                                                   "Picture": "picture.png", "Count": -1}]})",
       at + "A: Needy: Count must not be negative"},
      {"a partner found below it",
       R"({"name": "L", "components": [{"type": "Leaning"}],
           "children": [{"name": "P", "components": [{"type": "Probe"}]}]})",
       ""},
      {"a partner missing",
       R"({"name": "L", "components": [{"type": "Leaning"}], "children": [{"name": "P"}]})",
       at + "L: Leaning: needs a Probe on its object or one below it"},
      {"the tagged object carries the partner",
       R"({"name": "P", "tag": "Prober", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Borrowing"}]})",
       ""},
      // The first tagged object is the one the component takes.
      {"the first tagged object lacks the partner",
       R"({"name": "Q", "tag": "Prober"}, {"name": "P", "tag": "Prober", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Borrowing"}]})",
       at + "B: Borrowing: needs the object tagged \"Prober\" to have a Probe, and 'Q' has none"},
      {"no tagged object for the partner",
       R"({"name": "B", "components": [{"type": "Borrowing"}]})",
       at + "B: Borrowing: needs an object tagged \"Prober\" and the scene has none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.scene = std::make_unique<Scene>(f.store);
    // An empty line doubles as the sign that the build must succeed.
    std::vector<std::string> errors = build(R"({"objects": [)" + c.objects + "]}", c.line.empty());
    if (c.line.empty()) {
      // A good scene must leave no lines at all, not merely return true.
      EXPECT_THAT(errors, ::testing::IsEmpty());
    } else {
      EXPECT_THAT(errors, ElementsAre(c.line));
    }
  }
}

// A template that forgets a reference forgets it in every copy: one line.
TEST_F(SceneFileTest, ARequiredReferenceMissingInATemplateIsReportedOnce) {
  std::vector<std::string> errors = build(R"({"templates": {"Card": {"name": "Card", "children": [
        {"name": "Face", "components": [{"type": "Probe", "Target": "Nowhere"}]}]}},
      "objects": [{"template": "Card", "name": "C1"}, {"template": "Card", "name": "C2"},
                  {"template": "Card", "name": "C3"}]})",
                                          false);
  // The path is the one inside the template, 'Card'/Face, because the fault belongs to none of C1,
  // C2 or C3 in particular.
  EXPECT_THAT(errors, ElementsAre(kData + "/scene.json: template 'Card'/Face: Probe.Target: no "
                                          "object at 'Nowhere'"));
}

// Only regular files are read: a folder says so, and a device or a FIFO as an
// include neither eats memory nor blocks.
TEST_F(SceneFileTest, OnlyRegularFilesAreRead) {
  namespace fs = std::filesystem;
  const std::string dir = test::makeTempDir("pindora-scenefile");
  SceneFile folder;
  EXPECT_FALSE(folder.load(dir));
  EXPECT_THAT(folder.errors(),
              ElementsAre(dir + ": cannot read the scene file: it is a folder, not a file"));
  // Nothing ever writes to this pipe, so simply opening it for reading would hang the test.
  // /dev/zero is the opposite case: it opens at once and never ends.
  ASSERT_EQ(mkfifo((dir + "/pipe.json").c_str(), 0600), 0);
  for (const std::string& include : {std::string("/dev/zero"), dir + "/pipe.json"}) {
    SCOPED_TRACE(include);
    SceneFile file;
    EXPECT_FALSE(file.loadText(dir + "/main.json", R"({"include": [")" + include + R"("]})"));
    EXPECT_THAT(file.errors(), ElementsAre(HasSubstr(": it is not a regular file")));
    // Nothing usable was read, so there is nothing to build. An unknown key at the top, by
    // contrast, makes loadText fail but leaves parsed() true.
    EXPECT_FALSE(file.parsed());
  }
  fs::remove_all(dir);
}

// A problem at the top of the file does not hide those in its objects.
TEST_F(SceneFileTest, TopLevelProblemsComeWithTheObjectProblems) {
  SceneFile file;
  EXPECT_FALSE(file.loadText(kData + "/scene.json", R"({"objectz": [],
      "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"));
  ASSERT_TRUE(file.parsed());
  std::vector<std::string> errors;
  f.scene->beginBuild();
  // Called directly because the fixture's helper stops when loading fails. build still returns
  // false here, and its list starts with the problem found while loading.
  EXPECT_FALSE(file.build(*f.scene, assets, errors));
  EXPECT_THAT(errors, ElementsAre(HasSubstr("unknown key 'objectz'"),
                                  kData + "/scene.json: A: unknown component 'Nope'"));
}

TEST_F(SceneFileTest, FileErrorsNameTheFileAndWhere) {
  std::vector<std::string> errors =
      build("{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", false);
  ASSERT_EQ(errors.size(), 1u);
  // The comma before the closing brace stands on the third line of the text. The column is left
  // open in the check.
  EXPECT_THAT(errors[0], HasSubstr("scene.json: parse error at line 3, column "));

  errors = build(R"({"include": ["nothere.json"], "objectz": []})", false);
  // The include that cannot be read does not stop the check of the other keys, so both faults come
  // out of one load.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr("scene.json: unknown key 'objectz'"));
  EXPECT_THAT(errors[1], HasSubstr("scene.json: include 'nothere.json': cannot read"));
}

TEST_F(SceneFileTest, AllErrorsAreReportedAndNothingOfABrokenSceneRuns) {
  std::vector<std::string> errors = build(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "Label": "a", "Count": 1.5}]},
      {"name": "B", "components": [{"type": "Nope"}]},
      {"name": "C", "components": [{"type": "Probe", "Target": "Z"}]}]})",
                                          false);
  // One line for each broken object: 1.5 is not an integer, Nope is no component, and nothing is
  // named Z.
  EXPECT_EQ(errors.size(), 3u);
  // A frame is run because onStart comes only with the first frame; without it a Probe that was
  // wrongly kept could go unnoticed.
  f.frames(1);
  EXPECT_TRUE(Probe::log().empty());
  // Objects that were fine in themselves are gone as well: a failed build leaves no half-made
  // scene.
  EXPECT_TRUE(f.scene->roots().empty());
}

// A fault in a template's definition is one fault, however many instances
// there are: the line names the template, once.
TEST_F(SceneFileTest, TemplateErrorsNameTheTemplateFileAndTheTemplateOnce) {
  namespace fs = std::filesystem;
  std::string dir = test::makeTempDir("pindora-scenefile");
  std::ofstream(dir + "/parts.json")
      << R"({"templates": {"Card": {"name": "Card", "children": [{"name": "Face",
            "components": [{"type": "Probe", "Speed": "fast"}]}]}}})";
  std::ofstream(dir + "/main.json")
      << R"({"include": ["parts.json"], "objects": [{"template": "Card", "name": "Card 1"},
            {"template": "Card", "name": "Card 2"}, {"template": "Card", "name": "Card 3"}]})";
  SceneFile file;
  // Loading succeeds although Speed holds a text. Values are checked against the component's field
  // types only in build.
  ASSERT_TRUE(file.load(dir + "/main.json"));
  std::vector<std::string> errors;
  f.scene->beginBuild();
  EXPECT_FALSE(file.build(*f.scene, assets, errors));
  // Names parts.json, where the template is written, and not main.json, which uses it.
  EXPECT_THAT(errors, ElementsAre(dir + "/parts.json: template 'Card'/Face: Probe.Speed: "
                                        "expected a number, found a text"));
  fs::remove_all(dir);
}

TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
  // "./" in a template starts at the root of the instance, and the paths under "set" start there
  // too, with "." for the root itself. Card refers to its own parts in each of these ways, and
  // Pair places two Cards and overrides one of them.
  build(R"({
    "templates": {
      "Card": {"name": "Card", "components": [
                 {"type": "Probe", "Label": "card", "Count": 1, "Target": "./Face", "Peer": "./Back",
                  "Targets": ["./Face", "./Back", ".", "./Face/../Back"]}],
               "children": [{"name": "Face"},
                            {"name": "Back", "active": false, "components": [{"type": "Probe", "Label": "back"}]}]},
      "Pair": {"name": "Pair", "components": [{"type": "Probe", "Label": "pair", "Target": "./Right/Face"}],
               "children": [{"template": "Card", "name": "Left"},
                            {"template": "Card", "name": "Right",
                             "set": {".": {"Probe": {"Label": "right", "Target": "./Right/Back"}}}}]}
    },
    "objects": [
      {"template": "Card", "name": "One", "position": [1, 2, 3]},
      {"template": "Card", "name": "Two", "tag": "Second",
       "set": {"Back": {"active": true, "Probe": {"Label": "back two", "Count": 5}},
               ".": {"Probe": {"Target": "./Back"}}}},
      {"template": "Pair", "name": "Both"}
    ]})",
        true);
  Object* one = f.scene->find("One");
  Probe* r1 = probe("One");
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->Target.get(), f.scene->find("One/Face"));
  EXPECT_EQ(r1->Peer.get(), probe("One/Back"));
  // The list keeps the file's order: Face, Back, the instance itself, and "./Face/../Back", which
  // goes down to Face, up again, and ends at Back.
  ASSERT_EQ(r1->Targets.size(), 4u);
  EXPECT_EQ(r1->Targets[2].get(), one);
  EXPECT_EQ(r1->Targets[3].get(), f.scene->find("One/Back"));
  EXPECT_EQ(one->localPosition(), Vec3(1, 2, 3));
  EXPECT_FALSE(f.scene->find("One/Back")->activeSelf());

  Probe* r2 = probe("Two");
  EXPECT_EQ(f.scene->find("Two")->tag(), "Second");
  EXPECT_EQ(r2->Target.get(), f.scene->find("Two/Back"));  // overridden
  EXPECT_EQ(r2->Peer.get(), probe("Two/Back"));            // kept, but this instance's
  // The override of Two's Probe names only Target, so Count keeps the template's 1; the 5 belongs
  // to the Probe on Two/Back.
  EXPECT_EQ(r2->Count, 1);
  EXPECT_TRUE(f.scene->find("Two/Back")->activeSelf());
  EXPECT_EQ(probe("Two/Back")->Label, "back two");
  EXPECT_EQ(probe("Two/Back")->Count, 5);

  // In a template inside a template, "./" is the inner instance for the
  // inner template's values and the outer instance for the outer's.
  EXPECT_EQ(probe("Both")->Target.get(), f.scene->find("Both/Right/Face"));
  // Left has no override, so Card's own "./Face" holds and is looked up from Both/Left.
  EXPECT_EQ(probe("Both/Left")->Target.get(), f.scene->find("Both/Left/Face"));
  EXPECT_EQ(probe("Both/Right")->Label, "right");
  // This value is written in Pair, so its "./Right/Back" starts at Both even though it is set on
  // the Card named Right. Looked up from the inner instance, it would mean Both/Right/Right/Back,
  // which does not exist.
  EXPECT_EQ(probe("Both/Right")->Target.get(), f.scene->find("Both/Right/Back"));

  // A copy made at run time points into itself.
  Object* copy = f.scene->instantiate(*one);
  Probe* rc = copy->get<Probe>();
  // Looked up through copy and not by a scene path, so that a part of the original cannot be taken
  // for the copy's.
  EXPECT_EQ(rc->Target.get(), copy->child("Face"));
  EXPECT_EQ(rc->Peer.get(), copy->child("Back")->get<Probe>());
  EXPECT_EQ(rc->Targets[2].get(), copy);
}

TEST_F(SceneFileTest, ATemplateThatContainsItselfIsAnError) {
  std::vector<std::string> errors = build(R"({"templates": {
      "A": {"name": "A", "children": [{"template": "B", "name": "b"}]},
      "B": {"name": "B", "children": [{"template": "A", "name": "a"}]}},
    "objects": [{"template": "A", "name": "Top"}]})",
                                          false);
  // Top is an A, which holds a B, whose child "a" would be an A again. The error is placed at that
  // child, where the circle closes, and building stops there instead of going on for ever.
  EXPECT_THAT(
      errors,
      ElementsAre(kData + "/scene.json: template 'B'/a: template: template 'A' contains itself"));
}

TEST_F(SceneFileTest, ExecutionOrderRunsLowerFirstAcrossObjects) {
  build(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "Label": "a"}],
       "children": [{"name": "C", "components": [{"type": "Probe", "Label": "c", "order": 5},
                                                 {"type": "Probe", "Label": "off", "enabled": false}]}]},
      {"name": "B", "components": [{"type": "Probe", "Label": "b", "order": -100}]},
      {"name": "D", "components": [{"type": "EarlyProbe", "Label": "d"}]}]})",
        true);
  // Sorted by order first: b at -100, d at -10 from its type, then the default, then c at 5. "off"
  // sits on the same object as c but has the default order, so it comes earlier. Being disabled,
  // it is created but gets neither onEnable nor onStart.
  EXPECT_THAT(Probe::log(), ElementsAre("create b", "enable b", "create d", "enable d", "create a",
                                        "enable a", "create off", "create c", "enable c"));
  // Cleared so that the next check sees only what the first frame adds: onStart is not part of the
  // build.
  Probe::log().clear();
  f.frames(1);
  EXPECT_THAT(Probe::log(), ElementsAre("start b", "start d", "start a", "start c"));
}

TEST_F(SceneFileTest, TheFormatSceneLoadsIncludesMaterialsBindingsAndSurvivors) {
  // Hides the fixture's member of the same name: this test reads the real scene.json from disk
  // instead of a text given in the code.
  auto file = std::make_shared<SceneFile>();
  ASSERT_TRUE(file->load(kData + "/scene.json")) << file->errors()[0];
  // The builder is kept by the scene and runs again on the reload further down, which is how the
  // second set of objects comes about.
  f.scene->setBuilder(makeSceneBuilder(file, assets));
  ASSERT_TRUE(f.scene->loadInitial());

  // Objects of an include come before the including file's.
  ASSERT_GE(f.scene->roots().size(), 2u);
  EXPECT_EQ(f.scene->roots()[0]->name(), "Keeper");
  EXPECT_EQ(f.scene->roots()[1]->name(), "Main Camera");

  // A named material is one shared instance.
  auto* s1 = f.scene->find("Levels/Level 1/Sheet")->get<MeshRenderer>();
  auto* s2 = f.scene->find("Levels/Level 2/Sheet")->get<MeshRenderer>();
  ASSERT_TRUE(s1->material);
  // Compares the pointers, not the contents: a change to the material through one sheet shows on
  // the other.
  EXPECT_EQ(s1->material, s2->material);
  EXPECT_EQ(s1->material->mainTexture()->width(), 4);
  EXPECT_EQ(s1->mesh->bounds.size, Vec3(1, 1, 0));

  auto* sprite = f.scene->findWithTag("Drawing")->get<SpriteRenderer>();
  EXPECT_EQ(sprite->sprite->pixelsPerUnit, 10);
  EXPECT_EQ(sprite->sprite->texture->getPixel(0, 0), (Colour{1, 0, 0, 1}));

  EXPECT_TRUE(f.scene->find("Levels/Level 2/Frame")->activeSelf());
  EXPECT_FALSE(f.scene->find("Levels/Level 1/Frame")->activeSelf());
  EXPECT_FALSE(f.scene->find("Levels/Level 3")->activeSelf());
  EXPECT_EQ(f.scene->find("Canvas/Quit/Speaker")->get<AudioSource>()->volume, 1);
  EXPECT_EQ(f.scene->find("Canvas/Play/Speaker")->get<AudioSource>()->volume, 0.5f);

  // Each button plays its own instance's speaker.
  f.scene->find("Canvas/Quit")->get<UiButton>()->click();
  // If the binding in the instance still led to another instance's speaker, this count would stay
  // 0 or the one for Play would go up.
  EXPECT_EQ(f.scene->find("Canvas/Quit/Speaker")->get<AudioSource>()->playCount(), 1u);
  EXPECT_EQ(f.scene->find("Canvas/Play/Speaker")->get<AudioSource>()->playCount(), 0u);

  // A reload keeps the survivor and builds a fresh scene beside it.
  Object* keeper = f.scene->find("Keeper");
  EXPECT_TRUE(keeper->survivesLoad());
  f.scene->loadScene();
  f.frames(1);
  // The initial load is not counted, so one reload makes 1.
  EXPECT_EQ(f.scene->loadsCompleted(), 1);
  EXPECT_EQ(f.scene->roots()[0].get(), keeper);
  // The click before the reload had raised this to 1. A count of 0 shows that the speaker is a new
  // object.
  EXPECT_EQ(f.scene->find("Canvas/Quit/Speaker")->get<AudioSource>()->playCount(), 0u);
  int keepers = 0;
  for (auto& r : f.scene->roots()) keepers += r->name() == "Keeper";
  // The file is built again in full, its own Keeper included, so the survivor and the new one
  // stand side by side.
  EXPECT_EQ(keepers, 2);
}

TEST(AssetsTest, LoadsObjMeshesAndWavHeaders) {
  namespace fs = std::filesystem;
  std::string dir = test::makeTempDir("pindora-assets");
  // A single face with four corners, which the loader has to split into two triangles.
  std::ofstream(dir + "/quad.obj") << "# two triangles\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 -4\n"
                                      "vt 0 0\nvt 1 1\nf 1/1 2/2 3/2 4/1\n";
  {
    // 0.5 s of 16-bit stereo at 8000 Hz, with an extra chunk before the data.
    std::ofstream w(dir + "/beep.wav", std::ios::binary);
    // Writes the bytes as memory holds them, which is the low-byte-first order WAV needs when the
    // machine is little-endian.
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    // 8000 samples a second * 2 channels * 2 bytes is 32000 bytes a second, and half a second of
    // that is 16000.
    uint32_t data = 8000 * 2 * 2 / 2;
    w.write("RIFF", 4);
    // What follows the RIFF size field: "WAVE" 4, the fmt chunk 8 + 16, the LIST chunk 8 + 6 with
    // its padding, the data header 8, and the samples: 16050 in all.
    u32(4 + 24 + 14 + 8 + data);
    w.write("WAVEfmt ", 8);
    u32(16);
    // Format tag 1 is plain PCM. After it come the channels, the sample rate, the bytes a second,
    // the bytes in one frame (2 channels * 2) and the bits in a sample.
    u16(1);
    u16(2);
    u32(8000);
    u32(8000 * 4);
    u16(4);
    u16(16);
    w.write("LIST", 4);
    // The size says 5 while 6 bytes follow, because RIFF does not count the padding byte that
    // brings a chunk to an even length. A reader that skips only 5 would miss the data chunk.
    u32(5);
    w.write("abcde\0", 6);  // odd size, padded
    w.write("data", 4);
    u32(data);
    // The end of this block closes the stream, so the whole file is on disk before Assets reads
    // it.
    w << std::string(data, '\0');
  }
  // One vertex only, so index 1 is good and index 2, on the file's second line, is the first that
  // points at nothing.
  std::ofstream(dir + "/bad.obj") << "v 0 0 0\nf 1 2 3\n";
  Assets assets({dir});
  std::string err;
  MeshPtr m = assets.mesh("quad.obj", &err);
  ASSERT_TRUE(m) << err;
  EXPECT_FALSE(m->primitive);
  // Two triangles of three corners with three numbers each: 18 values, so corners shared by the
  // triangles are stored again for each.
  EXPECT_EQ(m->positions.size(), 2u * 3 * 3);
  // The corners span x 0 to 2, y 0 to 1 and z -4 to 0, which gives this middle and the size
  // checked next.
  EXPECT_EQ(m->bounds.center, Vec3(1, 0.5f, -2));
  EXPECT_EQ(m->bounds.size, Vec3(2, 1, 4));
  EXPECT_EQ(assets.mesh("quad.obj", nullptr), m);  // cached

  EXPECT_FALSE(assets.mesh("bad.obj", &err));
  EXPECT_THAT(err, HasSubstr("line 2: bad face index '2'"));
  // Neither a file in the folder nor a name that Assets builds a mesh for.
  EXPECT_FALSE(assets.mesh("cone", &err));

  AudioClipPtr clip = assets.audio("beep.wav", &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->sampleRate, 8000);
  // 16000 bytes of samples at 32000 bytes a second. Counting the LIST chunk as sound would make it
  // longer.
  EXPECT_FLOAT_EQ(clip->length, 0.5f);
  // The file exists but holds text, so the error has to be about its contents and not about a
  // missing file.
  EXPECT_FALSE(assets.audio("quad.obj", &err));
  EXPECT_THAT(err, HasSubstr("not a WAV file"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pindora
