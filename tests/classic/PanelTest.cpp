// The classic tool panel: the panel states through presses on tools and
// pots, the gliding of tools and sets, the roller's pots with the done
// button and the strip, the current-colour mesh and the interface picker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/ClassicScene.h"
#include "classic/ColorChanger.h"
#include "classic/ColorWatch.h"

namespace pindora {
namespace {

using test::ClassicScene;

// The values double as indices: ClassicScene builds its tools in this order, and the first three
// also index its pots arrays. Brush is a separate type, so a tool press takes Marker while a
// direct controller call takes Brush::Marker.
enum Tool { Pencil = 0, Pastel = 1, Marker = 2, Roller = 3, Eraser = 4 };

struct Panel : ClassicScene {
  // The first frame starts every component, so a scene that needs extra objects must add them
  // before it and cannot use Panel.
  Panel() { start(); }
  // A press on a tool where it stands once the panel has settled.
  void pressTool(int i) {
    // tap aims at the object's position at that moment, so a glide still under way could carry the
    // tool off before the press lands.
    wait(1);
    tap(tools[i]);
  }
  // The set must already be open. Its pots are children that travel with it, which is why their
  // place is read only after the wait.
  void pressPot(const std::vector<Object*>& set, int k) {
    wait(1);
    tap(set[k]);
  }
  // The order is fixed by the list below, not by when sets opened. A set gliding home still
  // counts, since it switches off only on arrival.
  std::vector<std::string> activeSets() const {
    std::vector<std::string> on;
    for (Object* set : {pencilSet, pastelSet, markerSet, rollerSet}) {
      if (set->activeSelf()) on.push_back(set->name());
    }
    return on;
  }
};

TEST(Panel, PressesMoveThePanelThroughItsStates) {
  struct Press {
    bool pot;
    int index;  // a tool, or a pot of the set that is open
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    int panel;
    Brush brush;
    int colour;  // pot colour, or -1 for black
    std::vector<std::string> sets;
  };
  const Case cases[] = {
      {"start", {}, 0, Brush::Pencil, -1, {}},
      {"marker once opens the tools", {{false, Marker}}, 1, Brush::Pencil, -1, {}},
      {"marker twice opens its set",
       {{false, Marker}, {false, Marker}},
       2,
       Brush::Marker,
       -1,
       {"MarkerSet"}},
      {"a pot picks and closes",
       {{false, Marker}, {false, Marker}, {true, 5}},
       0,
       Brush::Marker,
       5,
       {}},
      {"the eraser closes at once", {{false, Pastel}, {false, Eraser}}, 0, Brush::Eraser, -1, {}},
      {"a tool while a set is open does nothing",
       {{false, Pencil}, {false, Pastel}, {false, Marker}, {false, Eraser}},
       2,
       Brush::Pastel,
       -1,
       {"PastelSet"}},
      {"the roller opens its pots",
       {{false, Roller}, {false, Roller}},
       2,
       Brush::Roller,
       -1,
       {"RollerSet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel s;
    // Stays null until a press on one of the first three tools brings the panel to state 2, so a
    // case may press a pot only after that. For Marker, Marker, pot 5, the first press gives state
    // 1, the second selects pots[2], and the third taps entry 5 of it.
    std::vector<Object*>* open = nullptr;
    for (const Press& p : c.presses) {
      if (p.pot) {
        s.pressPot(*open, p.index);
      } else {
        s.pressTool(p.index);
        if (!open && s.pc->Interface() == 2 && p.index < 3) open = &s.pots[p.index];
      }
    }
    // Gives a closing set time to get home and switch off; without it the pot case would still
    // list MarkerSet.
    s.wait(1);
    EXPECT_EQ(s.pc->Interface(), c.panel);
    EXPECT_EQ(s.pc->actualBrush, c.brush);
    EXPECT_EQ(s.pc->actualColor(),
              c.colour < 0 ? Colour::black() : ClassicScene::potColour(c.colour));
    EXPECT_EQ(s.activeSets(), c.sets);
  }
}

TEST(Panel, ToolsGlideOutAndHomeAndLandExactly) {
  Panel s;
  Object* tool = s.tools[Marker];
  const Vec3 home = tool->position();
  // The second point of tool 2, which works out as (0, 1.5, 0); its angles there are (20, 20, 0).
  const Vec3 out(-1.6f + 0.8f * 2, 1.5f, 0);
  s.pc->OnMarkerDown(Brush::Marker);
  s.frame(Vec2(0, 0), false);
  // The first frame covers the fraction 8 / 60 of the way.
  const Vec3 step = home + (out - home) * (8.0f / 60);
  // From home (3.6, 0.5, 0), 8/60 of the way is about (3.12, 0.633, 0).
  EXPECT_NEAR(glm::distance(tool->position(), step), 0, 1e-4f);
  s.wait(1.5f);
  // Exact equality, unlike the angles below, so the glide has to end on the target itself and not
  // merely close to it.
  EXPECT_EQ(tool->position(), out);
  EXPECT_NEAR(tool->eulerAngles().x, 20, 1e-3f);
  EXPECT_NEAR(tool->eulerAngles().y, 20, 1e-3f);
  s.pc->ReturnToStart();
  s.wait(1.5f);
  EXPECT_EQ(tool->position(), home);
  EXPECT_NEAR(glm::length(tool->eulerAngles()), 0, 1e-3f);
}

TEST(Panel, ASetGlidingHomeSwitchesItselfOffOnArrival) {
  Panel s;
  s.pressTool(Marker);
  s.pressTool(Marker);
  s.wait(1);
  Object* set = s.markerSet;
  const Vec3 start(0, 2, -6);
  EXPECT_EQ(set->position(), Vec3(0, 2, 0));
  EXPECT_NEAR(set->eulerAngles().y, 0, 1e-3f);
  // Choosing a colour closes the panel, which sends the open set home.
  s.pc->SetColor(Colour::white());
  int frames = 0;
  // The cap of 300 frames, five seconds, turns a set that never switches off into a failure below
  // instead of an endless loop.
  while (set->activeSelf() && frames < 300) {
    EXPECT_NE(set->position(), start) << "still on, yet home, after " << frames << " frames";
    s.frame(Vec2(0, 0), false);
    ++frames;
  }
  EXPECT_FALSE(set->activeSelf());
  EXPECT_EQ(set->position(), start);
  // The angles land more slowly; the turn of the last frame still ran.
  EXPECT_GT(set->eulerAngles().y, 29);
  EXPECT_LT(set->eulerAngles().y, 30);
  // Rules out a jump straight home.
  EXPECT_GT(frames, 10);
  // The next choice brings it out again from its start.
  s.pc->OnMarkerDown(Brush::Marker);
  s.pc->OnMarkerDown(Brush::Marker);
  EXPECT_TRUE(set->activeSelf());
  s.frame(Vec2(0, 0), false);
  // One frame from the start gives -6 + 0.8 = -5.2; a set resuming from elsewhere would miss this.
  EXPECT_NEAR(set->position().z, -6 + 6 * (8.0f / 60), 1e-4f);
}

TEST(Panel, ASetThatOnlyMovesKeepsItsAngles) {
  Panel s;
  // This set uses ColorSet, not the turning ColorSetBehaviour. It is built with the same zero
  // angles as its second point, so only a tilt given here can reveal an unwanted turn.
  s.pastelSet->setEulerAngles(Vec3(0, 30, 0));
  s.pc->OnMarkerDown(Brush::Pastel);
  s.pc->OnMarkerDown(Brush::Pastel);
  s.wait(1);
  EXPECT_EQ(s.pastelSet->position(), Vec3(0, 2, 0));
  EXPECT_NEAR(s.pastelSet->eulerAngles().y, 30, 1e-3f);
}

TEST(Panel, RollerPotsBuildTheGradientAndTheStrip) {
  Panel s;
  // A leftover entry, so that the empty check after opening the set proves the list was cleared.
  s.pc->gradientColor = {Colour::white()};
  s.pressTool(Roller);
  s.pressTool(Roller);
  EXPECT_TRUE(s.pc->gradientColor.empty());
  s.wait(1);
  EXPECT_FALSE(s.done->activeSelf()) << "the done button waits for a colour";
  s.pressPot(s.rollerPots, 0);
  EXPECT_TRUE(s.done->activeSelf());
  // The reference is read again after further pots are pressed, so the strip must be repainted in
  // this same texture, not replaced by a new one.
  const Texture& strip = *s.strip->tex;
  ASSERT_EQ(strip.width(), 512);
  EXPECT_EQ(s.strip->mat->texture("_SecondTex"), s.strip->tex);
  // One colour: every column but the last.
  EXPECT_EQ(strip.getPixel(0, 0), ClassicScene::potColour(0));
  EXPECT_EQ(strip.getPixel(510, 0), ClassicScene::potColour(0));
  EXPECT_EQ(strip.getPixel(511, 0), Colour::white());
  s.pressPot(s.rollerPots, 4);
  s.pressPot(s.rollerPots, 7);
  const std::vector<Colour> want = {ClassicScene::potColour(0), ClassicScene::potColour(4),
                                    ClassicScene::potColour(7)};
  EXPECT_EQ(s.pc->gradientColor, want);
  auto near = [](const Colour& a, const Colour& b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f &&
           std::abs(a.b - b.b) < 0.02f;
  };
  EXPECT_EQ(strip.getPixel(0, 0), want[0]);
  // Three colours put the middle one about half way along the 512 columns. Column 510 lies just
  // short of the last colour, hence close to it but not equal.
  EXPECT_TRUE(near(strip.getPixel(255, 0), want[1]));
  EXPECT_TRUE(near(strip.getPixel(510, 0), want[2]));
  EXPECT_NE(strip.getPixel(510, 0), want[2]);
  // Done: the button goes, the panel closes, the set glides home and off.
  s.tap(s.done);
  EXPECT_FALSE(s.done->activeSelf());
  EXPECT_EQ(s.pc->Interface(), 0);
  s.wait(1.5f);
  EXPECT_FALSE(s.rollerSet->activeSelf());
  // Closing keeps the colours for painting; opening the roller's pots is what empties them.
  EXPECT_EQ(s.pc->gradientColor.size(), 3u);
}

TEST(Panel, TheColourMeshShowsTheCurrentColourOnItsOwnMaterial) {
  ClassicScene s;
  auto shared = std::make_shared<Material>();
  Object* blob = s.scene->createObject("Blob");
  blob->add<MeshRenderer>()->material = shared;
  blob->add<ColorWatch>();
  Object* other = s.scene->createObject("Other");
  // Shares the blob's material, so writing the current colour into the shared one would tint this
  // object too.
  other->add<MeshRenderer>()->material = shared;
  s.start();
  s.pc->SetColor({0.2f, 0.4f, 0.6f, 1});
  s.wait(0.05f);
  EXPECT_EQ(blob->get<MeshRenderer>()->material->colour, (Colour{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(shared->colour, Colour::white());
}

TEST(Panel, TheInterfacePickerTakesThePressedButtonsColour) {
  test::SceneFixture s;
  s.scene->beginBuild();
  Object* ui = s.scene->createObject("Picker");
  ui->add<UiCanvas>();
  auto* shown = s.scene->createObject("Shown", ui)->add<UiImage>();
  Object* red = s.scene->createObject("Red", ui);
  red->add<UiButton>()->colour = {1, 0, 0, 1};
  auto* picker = ui->add<ColorChanger>();
  picker->image = shown;
  // One button makes 0 the only valid index; index 3 below must leave the colour as it was.
  picker->Buttons = {red};
  s.scene->finishBuild();
  s.frames(1);
  EXPECT_EQ(picker->clr, Colour::blue());
  picker->ChangeColorAt(3);  // no such button
  EXPECT_EQ(picker->clr, Colour::blue());
  picker->ChangeColorAt(0);
  EXPECT_EQ(picker->clr, (Colour{1, 0, 0, 1}));
  EXPECT_EQ(shown->colour, (Colour{1, 0, 0, 1}));
}

}  // namespace
}  // namespace pindora
