// The settings of the shipped scene: every label has a translation in every
// language, so a label added without one fails here; a chosen language
// reaches the screens; music switched off stays off after a restart.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "platform/audio.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "services/LanguagePack.h"
#include "services/SwatchMark.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

// Boots the shipped scene and returns a runner that is already two frames in. A failed start is
// recorded by EXPECT_TRUE but does not stop the function, so the caller still gets a runner. With
// the default langCode of -1 the scene is loaded once and keeps the language it came up with.
std::unique_ptr<Runner> startGame(int langCode = -1, const std::string& store = "") {
  RunnerOptions options;
  options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
  options.store = store;
  auto runner = std::make_unique<Runner>(options);
  std::ostringstream err;
  EXPECT_TRUE(runner->start(err)) << err.str();
  if (langCode >= 0) {
    // By now the scene has loaded with the old language, so the code has to be stored first and
    // the scene built again after it. In the other order the labels would still come from the
    // earlier value.
    runner->store().setInt("LangCode", langCode);
    runner->scene().loadScene();
  }
  runner->frame();
  runner->frame();
  return runner;
}

bool hasLetters(const std::string& text) {
  // The loop variable is unsigned because std::isalpha is undefined for negative values, which a
  // plain char can hold for the bytes of a letter such as "é". A text like "3 / 10" has no letter
  // and gives false.
  for (unsigned char c : text) {
    if (std::isalpha(c)) return true;
  }
  return false;
}

// Every text a player can read: the labels, the texts that components with a
// label keep to show later (such as the compliments), and the colour names.
std::set<std::string> playerTexts(Scene& scene) {
  // A set, so a label that many objects share is looked up once and listed once when its
  // translation is missing.
  std::set<std::string> out;
  for (UiText* t : scene.findComponents<UiText>(true)) out.insert(t->text);
  for (TextMesh* t : scene.findComponents<TextMesh>(true)) out.insert(t->text);
  std::vector<Component*> all;
  for (auto* c : scene.findComponents<Component>(true)) {
    Object& o = c->object();
    // Lists of text count only when their component sits on an object that also has a UiText or
    // TextMesh; lists on other objects are left out.
    if (!o.get<UiText>() && !o.get<TextMesh>()) continue;
    const ComponentType* type = c->type();
    if (!type) continue;
    for (const FieldInfo& f : type->fields) {
      if (f.typeName != "list of text" || !f.get) continue;
      for (auto& item : f.get(*c)) out.insert(item.get<std::string>());
    }
  }
  // Two shades of one palette that share a symbol are numbered.
  for (const std::string& name : SwatchMark::allNames()) {
    // Both forms must translate as whole texts: a name "Leaf" asks for "Leaf" and for "Leaf 2".
    out.insert(name);
    out.insert(name + " 2");
  }
  std::erase_if(out, [](const std::string& t) { return !hasLetters(t); });
  return out;
}

TEST(Translations, EveryLabelHasATranslationInEveryLanguage) {
  auto runner = startGame();
  Scene& scene = runner->scene();
  auto packs = scene.findComponents<LanguagePack>(true);
  ASSERT_GE(packs.size(), 3u);
  std::set<std::string> texts = playerTexts(scene);
  // Without these minimums the test could pass on nothing, since a scene with no packs or hardly
  // any texts leaves the loops below with no gap to find.
  ASSERT_GT(texts.size(), 30u);
  int translated = 0;
  for (LanguagePack* pack : packs) {
    if (pack->Source) continue;
    ++translated;
    std::string missing;
    for (const std::string& t : texts) {
      // Gaps are gathered instead of failing at the first, so one run names every text a pack
      // lacks.
      if (!pack->translate(t)) missing += "\n  \"" + t + "\"";
    }
    EXPECT_TRUE(missing.empty()) << pack->Table << " lacks:" << missing;
  }
  EXPECT_GE(translated, 2);
}

TEST(Translations, AChosenLanguageShowsOnTheMenuAndAfterAReload) {
  struct Case {
    int lang;
    const char* play;
    const char* settings;
  } cases[] = {{0, "Spielen", "Einstellungen"}, {1, "Play", "Settings"}, {2, "Jouer", "Réglages"}};
  for (auto& c : cases) {
    // Each language gets a new runner, and startGame loads the scene a second time after storing
    // the code, so the labels checked here are those of the reload.
    auto runner = startGame(c.lang);
    Scene& s = runner->scene();
    EXPECT_EQ(s.find("MenuCanvas/Play/Label")->get<UiText>()->text, c.play);
    EXPECT_EQ(s.find("Settings/Panel/Card/Title")->get<UiText>()->text, c.settings) << c.lang;
  }
}

TEST(Translations, TheSettingsPanelSwitchesTheLanguageAtOnce) {
  auto runner = startGame();
  // The panel has to be opened before its French button can be tapped. The stored code is checked
  // first, then one frame runs before the labels are read; no scene load is asked for here, unlike
  // in startGame.
  std::istringstream script(
      "tap MenuCanvas/SettingsButton\n"
      "tap Settings/Panel/Card/French\n"
      "expect-int LangCode 2\n"
      "frames 1\n");
  std::ostringstream out, err;
  ASSERT_EQ(runner->runScript(script, "test", out, err), Runner::kOk) << err.str();
  Scene& s = runner->scene();
  EXPECT_EQ(s.find("MenuCanvas/Play/Label")->get<UiText>()->text, "Jouer");
  EXPECT_EQ(s.find("Settings/Panel/Card/MusicName")->get<UiText>()->text, "Musique");
  EXPECT_TRUE(s.find("Settings/Panel/Card/French/Chosen")->activeSelf());
  EXPECT_FALSE(s.find("Settings/Panel/Card/English/Chosen")->activeSelf());
}

TEST(SettingsPanel, MusicSwitchedOffStaysOffAfterARestart) {
  std::string dir = test::makeTempDir();
  std::string store = dir + "/store.db";
  {
    // This runner lives in an inner block so that it is gone before the second one opens the same
    // store.db. What the second run knows can then only have come through the file.
    auto runner = startGame(-1, store);
    std::istringstream script(
        "tap MenuCanvas/SettingsButton\n"
        "expect-active Settings/Panel 1\n"
        "tap Settings/Panel/Card/Music\n"
        "expect-int Sound1 0\n"
        "expect-active Settings/Panel/Card/Music/Line 1\n"
        "tap Settings/Panel/Card/Close\n"
        "expect-active Settings/Panel 0\n");
    std::ostringstream out, err;
    ASSERT_EQ(runner->runScript(script, "test", out, err), Runner::kOk) << err.str();
    EXPECT_EQ(runner->scene().find("GamePlay/Sounds/Music")->get<AudioSource>()->volume, 0.0f);
  }
  auto again = startGame(-1, store);
  Scene& s = again->scene();
  // The play screen's switch and the panel's agree with what was stored.
  EXPECT_EQ(s.find("GamePlay/Sounds/Music")->get<AudioSource>()->volume, 0.0f);
  EXPECT_TRUE(s.find("PlayCanvas/Music/Line")->activeSelf());
  EXPECT_FALSE(s.find("PlayCanvas/Sounds/Line")->activeSelf());
  // Music and effects are stored apart: the click sound still at full volume shows that switching
  // off the music did not silence everything.
  EXPECT_EQ(s.find("GamePlay/Sounds/Click")->get<AudioSource>()->volume, 1.0f);
  // The runner goes before its folder is deleted, so the store is not pulled away while in use.
  again.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pindora
