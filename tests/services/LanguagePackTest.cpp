// Language packs rewriting the scene's labels.

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/store.h"
#include "services/LanguagePack.h"
#include "services/MultiLanguage.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

// Checks that the chosen language pack rewrites the texts of UiText and TextMesh labels, and that
// English comes back unchanged. PackScene builds three languages under one MultiLanguage: two with
// tables from the test data and the English source between them. A test selects one through the
// "LangCode" number in the store, then reads labels back by path. The last test leaves
// MultiLanguage out and gives a lone pack a table that cannot be used.
struct PackScene : SceneFixture {
  PackScene() {
    scene->setBuilder([](Scene& s) {
      Object* root = s.createObject("Languages");
      auto* ml = root->add<MultiLanguage>();
      const char* tables[] = {"tests/services/data/xx.json", "", "tests/services/data/yy.json"};
      for (int i = 0; i < 3; ++i) {
        Object* o = s.createObject("L" + std::to_string(i), root);
        auto* pack = o->add<LanguagePack>();
        pack->Name = "L" + std::to_string(i);
        // The middle language has no table: the scene's texts are already in its words, which is
        // why it is the one marked as Source.
        pack->Table = *tables[i] ? sourcePath(tables[i]) : "";
        pack->Source = i == 1;
        ml->Lang.push_back(o);
      }
      s.createObject("Button")->add<UiText>()->text = "Play";
      s.createObject("Title")->add<UiText>()->text = "Level 3";
      s.createObject("Tool")->add<TextMesh>()->text = "Play";
      s.createObject("Count")->add<UiText>()->text = "2 of 10";
      s.createObject("Name")->add<UiText>()->text = "Pindora";
      return true;
    });
  }
  // Expects the path to exist and to hold one of the two label kinds; UiText is tried first.
  std::string text(const char* path) {
    Object* o = scene->find(path);
    if (auto* t = o->get<UiText>()) return t->text;
    return o->get<TextMesh>()->text;
  }
  // The store is written first because ChangeLang() takes its number from there.
  void choose(int i) {
    store.setInt("LangCode", i);
    scene->find("Languages")->get<MultiLanguage>()->ChangeLang();
  }
};

TEST(LanguagePack, TheActiveLanguageRewritesEveryLabelAndSwitchesBack) {
  PackScene f;
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  EXPECT_EQ(f.text("Button"), "Play");
  f.choose(0);
  EXPECT_EQ(f.text("Button"), "Spielen");
  EXPECT_EQ(f.text("Tool"), "Spielen");
  EXPECT_EQ(f.text("Title"), "Stufe 3");
  // Both numbers are carried over into the translated pattern, each in its own place.
  EXPECT_EQ(f.text("Count"), "2 von 10");
  // Not in the table: left as it is.
  EXPECT_EQ(f.text("Name"), "Pindora");
  // From one translation to another goes through English.
  f.choose(2);
  EXPECT_EQ(f.text("Button"), "Jouer");
  EXPECT_EQ(f.text("Title"), "Niveau 3");
  EXPECT_EQ(f.text("Count"), "2 sur 10");
  f.choose(1);
  EXPECT_EQ(f.text("Button"), "Play");
  EXPECT_EQ(f.text("Title"), "Level 3");
  EXPECT_EQ(f.text("Count"), "2 of 10");
}

TEST(LanguagePack, LabelsWrittenLaterAreTranslatedBeforeTheyAreDrawn) {
  PackScene f;
  // Stored before loading, so the pack is active from the start without a ChangeLang().
  f.store.setInt("LangCode", 2);
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  EXPECT_EQ(f.text("Title"), "Niveau 3");
  // A component writes a fresh English text during the frame's updates.
  f.scene->find("Title")->get<UiText>()->text = "Level 7";
  // One frame is enough for the pack to notice the changed label, and the 7 shows that it worked
  // from the new text, not from a remembered one.
  f.frames(1);
  EXPECT_EQ(f.text("Title"), "Niveau 7");
  // An object that appears later.
  Object* late = f.scene->createObject("Late");
  late->add<UiText>()->text = "Play";
  f.frames(1);
  EXPECT_EQ(f.text("Late"), "Jouer");
}

TEST(LanguagePack, AMissingOrDamagedTableLeavesEnglishWithOneLine) {
  std::string dir = makeTempDir();
  std::string damaged = dir + "/bad.json";
  FILE* out = fopen(damaged.c_str(), "w");
  // The array and the object are left open, so the file exists but does not parse.
  fputs("{ \"texts\": [1, 2", out);
  fclose(out);
  for (std::string table : {dir + "/missing.json", damaged}) {
    SceneFixture f;
    f.scene->setBuilder([&table](Scene& s) {
      Object* root = s.createObject("Languages");
      auto* pack = root->add<LanguagePack>();
      pack->Name = "Broken";
      pack->Table = table;
      s.createObject("Button")->add<UiText>()->text = "Play";
      return true;
    });
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& t) { lines.push_back(t); });
    ASSERT_TRUE(f.scene->loadInitial());
    // Several frames, to show that the failure is logged once and not again on each update.
    f.frames(3);
    // The sink holds a reference to lines, so it is removed before lines goes out of scope.
    setLogSink({});
    EXPECT_EQ(f.scene->find("Button")->get<UiText>()->text, "Play");
    ASSERT_EQ(lines.size(), 1u) << table;
    EXPECT_NE(lines[0].find(table), std::string::npos);
  }
}

}  // namespace
}  // namespace pindora::test
