#pragma once
// A classic painting scene built in code. An orthographic camera looks down
// on a 512 x 384 picture lying flat at the world origin, so that screen pixel
// (x + 200, y) over it is picture pixel (x, y); three stencil cards rest in a
// column left of it and five tools on the right. Each set of pots waits
// off-screen and opens over the picture. Screen 912 x 384, 100 pixels a unit.

#include <memory>
#include <string>
#include <vector>

#include "classic/Aquarel.h"
#include "classic/ColorAdder.h"
#include "classic/ColorChoise.h"
#include "classic/ColorSet.h"
#include "classic/ColorSetBehaviour.h"
#include "classic/LittleTutorial.h"
#include "classic/PaintChoise.h"
#include "classic/PaintController.h"
#include "classic/PaintMe.h"
#include "classic/Pen.h"
#include "classic/Stencil.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/TestSupport.h"

namespace pindora::test {

struct ClassicOptions {
  // Builds the tutorial with its two arrows and the save button.
  bool tutorial = false;
  int cards = 3;
};

class ClassicScene : public SceneFixture {
 public:
  static constexpr int kW = 512, kH = 384;
  static constexpr int kScreenW = 912;
  static constexpr float kDt = 1.0f / 60.0f;
  // The pot colours of every set: pot k of a set is colour k.
  static Colour potColour(int k) {
    return {static_cast<float>(k % 3) / 2, static_cast<float>((k / 3) % 3) / 2, k / 8.0f, 1};
  }

  explicit ClassicScene(ClassicOptions opt = {}) {
    Scene& s = *scene;
    s.setScreenSize(kScreenW, kH);
    s.beginBuild();
    Object* cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->add<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = kH / 200.0f;
    cam->setPosition(Vec3(0, 12, 0));
    cam->setEulerAngles(Vec3(90, 0, 0));

    palette = s.createObject("PaintController");
    palette->setTag("PaintController");
    pc = palette->add<PaintController>();
    pc->PencilSet = pencilSet = potSet("PencilSet", true);
    pc->PastelSet = pastelSet = potSet("PastelSet", false);
    pc->MarkerSet = markerSet = potSet("MarkerSet", true);
    buildRollerSet();
    pc->RollerSet = rollerSet;

    picture = std::make_shared<Texture>(kW, kH);
    picture->setPixels(std::vector<Colour>(kW * kH, Colour::white()));
    drawing = s.createObject("Drawing");
    drawing->setTag("Drawing");
    drawing->setEulerAngles(Vec3(90, 0, 0));
    drawing->add<SpriteRenderer>()->sprite = makeSprite(picture, 100);
    drawing->add<BoxCollider>()->size = Vec3(kW / 100.0f, kH / 100.0f, 0.01f);
    canvas = drawing->add<PaintMe>();
    pen = drawing->add<Pen>();
    for (const char* name : {"Eraser", "Pencil", "Pastel", "Marker", "Roller"}) {
      Object* b = s.createObject(std::string(name) + "Cursor");
      b->setPosition(Vec3(0, 0.5f, 0));
      cursors.push_back(b);
    }
    pen->Eraser = cursors[0];
    pen->Pencil = cursors[1];
    pen->Pastel = cursors[2];
    pen->Marker = cursors[3];
    pen->Roller = cursors[4];
    drum = s.createObject("Drum", cursors[4]);
    pen->RollerChild = drum;

    const Brush brushes[] = {Brush::Pencil, Brush::Pastel, Brush::Marker, Brush::Roller,
                             Brush::Eraser};
    for (int i = 0; i < 5; ++i) {
      Object* tool = s.createObject("Tool" + std::to_string(i));
      tool->setPosition(Vec3(3.6f, 0.5f, -1.5f + 0.75f * i));
      tool->add<BoxCollider>()->size = Vec3(0.5f, 0.1f, 0.5f);
      auto* choise = tool->add<PaintChoise>();
      choise->mainBrush = brushes[i];
      choise->MovingSpeed = 8;
      Object* second = s.createObject("Tool" + std::to_string(i) + "Second");
      second->setPosition(Vec3(-1.6f + 0.8f * i, 1.5f, 0));
      second->setEulerAngles(Vec3(20, 10 * i, 0));
      choise->SecondPoint = second;
      tools.push_back(tool);
    }

    for (int i = 0; i < opt.cards; ++i) {
      auto mask = std::make_shared<Texture>(kW, kH);
      std::vector<Colour> px(kW * kH, Colour{0.8f, 0.7f, 0.3f, 1});
      // Card i is open on the columns from 100 i + 50 to 100 i + 150.
      for (int y = 0; y < kH; ++y) {
        for (int x = 100 * i + 50; x < 100 * i + 150; ++x) px[x + y * kW] = Colour::clear();
      }
      mask->setPixels(px);
      masks.push_back(mask);
      Object* card = s.createObject("Card" + std::to_string(i));
      card->setTag("Stencil");
      card->setPosition(Vec3(-3.3f, 0.2f, 1.2f - 1.2f * i));
      card->setEulerAngles(Vec3(90, 4.0f * i, 0));
      card->setLocalScale(Vec3(0.2f));
      card->add<SpriteRenderer>()->sprite = makeSprite(mask, 100);
      card->add<BoxCollider>()->size = Vec3(kW / 100.0f, kH / 100.0f, 0.01f);
      auto* st = card->add<Stencil>();
      Object* second = s.createObject("Card" + std::to_string(i) + "Second");
      second->setPosition(Vec3(-1.5f + 1.5f * i, 0.4f, -1.2f));
      second->setEulerAngles(Vec3(90, 0, 0));
      second->setLocalScale(Vec3(0.25f));
      st->SecondPose = second;
      cards.push_back(card);
      stencils.push_back(st);
    }

    if (opt.tutorial) {
      arrow1 = s.createObject("Arrow1");
      arrow2 = s.createObject("Arrow2");
      saveButton = s.createObject("Save");
      arrow1->setActive(false);
      arrow2->setActive(false);
      Object* t = s.createObject("Tutorial");
      tutorial = t->add<LittleTutorial>();
      tutorial->Arrow1 = arrow1;
      tutorial->Arrow2 = arrow2;
      tutorial->ButtonSave = saveButton;
    }
    s.finishBuild();
  }

  // Runs the first frame, in which every component starts.
  void start() { frame(Vec2(0, 0), false); }

  // Screen point over the centre of picture pixel (x, y).
  static Vec2 over(int x, int y) { return Vec2(x + 200.5f, y + 0.5f); }
  // Screen point over an object's position.
  Vec2 at(const Object* o) const {
    const Vec3 p = o->position();
    return Vec2(p.x * 100 + kScreenW / 2.0f, p.z * 100 + kH / 2.0f);
  }

  void frame(Vec2 pointer, bool down) {
    scene->setPointer(pointer, down);
    scene->frame(kDt);
  }
  void wait(float seconds) {
    for (float t = 0; t < seconds; t += kDt) frame(scene->input().pointer, false);
  }
  void tap(Vec2 p) {
    frame(p, true);
    frame(p, false);
  }
  void tap(const Object* o) { tap(at(o)); }
  // Press at the first point, one drag frame per further point, release.
  void stroke(const std::vector<Vec2>& points) {
    frame(points.front(), true);
    for (size_t i = 1; i < points.size(); ++i) frame(points[i], true);
    frame(points.back(), false);
  }

  Object* palette = nullptr;
  PaintController* pc = nullptr;
  Object *pencilSet, *pastelSet, *markerSet, *rollerSet;
  std::vector<Object*> pots[3];  // pencil, pastel, marker
  std::vector<Object*> rollerPots;
  Object* done = nullptr;
  ColorAdder* strip = nullptr;
  TexturePtr picture;
  Object* drawing = nullptr;
  PaintMe* canvas = nullptr;
  Pen* pen = nullptr;
  std::vector<Object*> cursors;  // eraser, pencil, pastel, marker, roller
  Object* drum = nullptr;
  std::vector<Object*> tools;  // pencil, pastel, marker, roller, eraser
  std::vector<TexturePtr> masks;
  std::vector<Object*> cards;
  std::vector<Stencil*> stencils;
  Object *arrow1 = nullptr, *arrow2 = nullptr, *saveButton = nullptr;
  LittleTutorial* tutorial = nullptr;

 private:
  // Eight pots in two rows; the set waits below the screen and opens over
  // the picture, above everything else.
  Object* potSet(const std::string& name, bool turning) {
    Object* set = scene->createObject(name);
    set->setPosition(Vec3(0, 2, -6));
    set->setActive(false);
    Object* second = scene->createObject(name + "Second");
    second->setPosition(Vec3(0, 2, 0));
    if (turning) {
      set->setEulerAngles(Vec3(0, 30, 0));
      auto* b = set->add<ColorSetBehaviour>();
      b->SecondPoint = second;
      b->MovingSpeed = 8;
    } else {
      auto* b = set->add<ColorSet>();
      b->SecondPoint = second;
      b->MovingSpeed = 8;
    }
    std::vector<Object*>& list = pots[name == "PencilSet" ? 0 : name == "PastelSet" ? 1 : 2];
    for (int k = 0; k < 8; ++k) list.push_back(pot(set, k, false));
    return set;
  }

  Object* pot(Object* set, int k, bool roller) {
    Object* o = scene->createObject("Pot" + std::to_string(k), set);
    o->setLocalPosition(Vec3(-1.5f + (k % 4), 0, k < 4 ? 0.5f : -0.5f));
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cube";
    mesh->bounds.size = Vec3(0.4f, 0.1f, 0.4f);
    if (roller) {
      auto* mr = o->add<MeshRenderer>();
      mr->mesh = mesh;
      mr->material = std::make_shared<Material>();
      mr->material->colour = potColour(k);
      o->add<Aquarel>();
    } else {
      // The colour sits on the paint inside the pot, a child.
      Object* paint = scene->createObject("Paint", o);
      auto* mr = paint->add<MeshRenderer>();
      mr->mesh = mesh;
      mr->material = std::make_shared<Material>();
      mr->material->colour = potColour(k);
      o->add<ColorChoise>();
    }
    o->add<BoxCollider>()->size = Vec3(0.4f, 0.1f, 0.4f);
    return o;
  }

  void buildRollerSet() {
    rollerSet = scene->createObject("RollerSet");
    rollerSet->setPosition(Vec3(0, 2, -6));
    rollerSet->setActive(false);
    Object* second = scene->createObject("RollerSetSecond");
    second->setPosition(Vec3(0, 2, 0));
    auto* b = rollerSet->add<ColorSet>();
    b->SecondPoint = second;
    b->MovingSpeed = 8;
    for (int k = 0; k < 8; ++k) rollerPots.push_back(pot(rollerSet, k, true));
    done = pot(rollerSet, 8, true);
    done->setLocalPosition(Vec3(2.2f, 0, 0));
    done->get<Aquarel>()->DoneButton = true;
    for (Object* p : rollerPots) p->get<Aquarel>()->DB = done;
    Object* s = scene->createObject("Strip", rollerSet);
    s->setTag("ColorAdder");
    strip = s->add<ColorAdder>();
    strip->mat = std::make_shared<Material>();
  }
};

}  // namespace pindora::test
