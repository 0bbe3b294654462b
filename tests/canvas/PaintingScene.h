/*
 * Builds a painting level in memory and plays it frame by frame with a scripted pointer. The
 * constructor creates and links the objects between beginBuild and finishBuild, leaving the
 * canvas, pen and stencil manager disabled until start() or the test enables them. After that the
 * helpers feed input through frame(), which sets the pointer and advances the scene by a fixed
 * step; taps, strokes and waits are sequences of such frames. PaintingOptions decides which bands
 * the cards open and which optional parts exist.
 */
#pragma once
// A one-level painting scene built in code: a 512 x 384 picture lying flat
// under an orthographic camera, so that screen pixel (x, y) over the picture
// is picture pixel (x, y); a 100-pixel strip on the right holds the palette
// swatches and the tool button. Three stencil cards open three upright bands
// of the Paint area (away from the edges, which the roller never reaches).

#include <memory>
#include <string>
#include <vector>

#include "canvas/AutoPaintMe.h"
#include "canvas/AutoPen.h"
#include "canvas/StrokeUndo.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/DisProfit.h"
#include "stencils/AutoColorAdder.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "stencils/Final.h"
#include "stencils/FinalMoving.h"
#include "stencils/LockColor.h"
#include "stencils/PicturePulsation.h"
#include "stencils/Roller.h"
#include "stencils/StencilManager.h"
#include "stencils/ToolChanger.h"
#include "support/TestSupport.h"

namespace pindora::test {

// Half-open on both axes, so neighbours can share a border: with {23, 200} and {200, 360}, column
// 200 is open only in the second.
struct Band {
  int x0, x1;            // open columns [x0, x1)
  int y0 = 8, y1 = 376;  // open rows [y0, y1)
};

struct PaintingOptions {
  std::vector<Band> bands{{23, 200}, {200, 360}, {360, 504}};
  // Also the parts of the level owned elsewhere: roller preview, pulsing
  // overlay, diamonds, profit label and the end of the picture.
  bool fullLevel = false;
  float paperPitch = 1;
  // What an earlier play left in the picture texture.
  Colour stale = Colour::clear();
  // Strokes can be taken back.
  bool strokeUndo = false;
};

class PaintingScene : public SceneFixture {
 public:
  static constexpr int kW = 512, kH = 384;
  static constexpr float kDt = 1.0f / 60.0f;

  explicit PaintingScene(PaintingOptions opt = {}) : options(std::move(opt)) {
    Scene& s = *scene;
    s.setScreenSize(kW + 100, kH);
    s.beginBuild();
    cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    camera = cam->add<Camera>();
    camera->orthographic = true;
    // Half the view height in world units: 1.92 units for 192 pixels, hence 100 screen pixels per
    // unit, the scale the sprites and colliders also use.
    camera->orthographicSize = kH / 200.0f;
    // The view is 6.12 units wide; centred on x 0.5 it runs from -2.56 to 3.56, so its left edge
    // meets that of the picture centred on 0. Moving the camera sideways would break over().
    cam->setPosition(Vec3(0.5f, 12, 0));
    cam->setEulerAngles(Vec3(90, 0, 0));
    // The three poses share the camera's x and downward view. They differ in height alone, which
    // doesn't change the scale of an orthographic view.
    drawPos = pose("DrawPos", 10);
    startPos = pose("StartPos", 12);
    zoomPos = pose("ZoomPos", 14);

    white = std::make_shared<Texture>(kW, kH);
    white->setPixels(std::vector<Colour>(kW * kH, Colour::white()));
    picture = std::make_shared<Texture>(kW, kH);
    // Not white unless a test asks for it: the canvas has to lay the blank sheet itself, and a
    // visible colour here proves that it did.
    picture->setPixels(std::vector<Colour>(kW * kH, options.stale));

    paintController = s.createObject("PaintController");
    paintController->setTag("PaintController");
    apc = paintController->add<AutoPaintController>();
    for (int i = 0; i < 4; ++i) {
      Object* tool = s.createObject("Tool" + std::to_string(i), paintController);
      apc->Tool.push_back(tool);
    }
    Object* strip = s.createObject("Strip");
    aca = strip->add<AutoColorAdder>();
    aca->mat = std::make_shared<Material>();

    drawing = s.createObject("Drawing");
    drawing->setTag("Drawing");
    drawing->setEulerAngles(Vec3(90, 0, 0));
    auto* sr = drawing->add<SpriteRenderer>();
    sr->sprite = makeSprite(picture, 100);
    auto* box = drawing->add<BoxCollider>();
    // Same 5.12 x 3.84 as the sprite. The thin side is local z, which the 90 degree turn about x
    // makes vertical.
    box->size = Vec3(kW / 100.0f, kH / 100.0f, 0.01f);
    canvas = drawing->add<AutoPaintMe>();
    pen = drawing->add<AutoPen>();
    sm = drawing->add<StencilManager>();
    if (options.strokeUndo) undo = drawing->add<StrokeUndo>();
    // Switched on when play begins.
    canvas->setEnabled(false);
    pen->setEnabled(false);
    sm->setEnabled(false);
    canvas->WhiteTexture = white;
    canvas->APC = apc;
    staticRoller = s.createObject("StaticRoller");
    canvas->StaticRoller = staticRoller;
    pen->PC = apc;
    penRoller = s.createObject("RollerCursor");
    penRoller->setPosition(Vec3(0, 0.5f, 0));
    pen->Roller = penRoller;
    pen->RollerChild = s.createObject("Drum", penRoller);
    pen->TurningDown = s.createObject("TurningDown", penRoller);
    pen->Pencil = s.createObject("PencilCursor");
    pen->Pastel = s.createObject("PastelCursor");
    pen->Marker = s.createObject("MarkerCursor");

    sm->APM = canvas;
    sm->ACA = aca;
    sm->MovingSpeed = 20;
    sm->Cam = cam;
    sm->DrawPos = drawPos;
    sm->StartPos = startPos;
    sm->ZoomPos = zoomPos;
    shield = s.createObject("ProtectCollision");
    // Above the picture at y 0 and below the camera, so a pointer ray meets the shield first while
    // it is active. It is as wide as the picture and leaves the palette strip uncovered.
    shield->setPosition(Vec3(0, 2, 0));
    shield->add<BoxCollider>()->size = Vec3(kW / 100.0f, 0.1f, kH / 100.0f);
    sm->ProtectCollision = shield;
    camBlock = s.createObject("CamBlock");
    sm->CamBlock = camBlock;
    Object* paper = s.createObject("Paper");
    // The local Object named paper hides the member, so this-> is needed to reach the AudioSource.
    this->paper = paper->add<AudioSource>();
    this->paper->pitch = options.paperPitch;
    sm->ASPaper = this->paper;

    const Colour palette[3][3] = {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}},
                                  {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}},
                                  {{1, 0.5f, 0, 1}, {0.5f, 0, 1, 1}, {0, 0.5f, 0.5f, 1}}};
    for (size_t i = 0; i < options.bands.size(); ++i) {
      Band b = options.bands[i];
      auto mask = std::make_shared<Texture>(kW, kH);
      // Opaque means covered and clear means open; the loops cut the band out of a fully covered
      // card, indexing pixels as x + y * kW.
      std::vector<Colour> px(kW * kH, Colour{0.2f, 0.2f, 0.2f, 1});
      for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) px[x + y * kW] = Colour::clear();
      }
      mask->setPixels(px);
      masks.push_back(mask);
      Object* card = s.createObject("Stencil" + std::to_string(i));
      card->setTag("Stencil");
      card->add<SpriteRenderer>()->sprite = makeSprite(mask, 100);
      card->setPosition(Vec3(6, 1, 2));
      card->setEulerAngles(Vec3(90, 30, 0));
      sm->AllStencil.push_back(card);

      Object* pal = s.createObject("Palette" + std::to_string(i));
      sm->Palitra.push_back(pal);
      std::vector<Object*> row;
      for (int k = 0; k < 3; ++k) row.push_back(swatch(pal, palette[i % 3][k], k));
      swatches.push_back(row);
    }
    Object* button = s.createObject("ToolButton");
    button->setPosition(Vec3(3.06f, 0, -1.5f));
    button->add<BoxCollider>()->size = Vec3(0.4f, 0.1f, 0.4f);
    button->add<ToolChanger>()->APC = apc;

    // Comes after everything above because it links into apc, sm, canvas and picture, and before
    // finishBuild because it still creates objects.
    if (options.fullLevel) buildRest();
    s.finishBuild();
  }

  // Screen point over picture pixel (x, y).
  static Vec2 over(int x, int y) { return Vec2(x + 0.5f, y + 0.5f); }
  // Screen point over a swatch of the palette strip.
  static Vec2 overSwatch(int k) { return Vec2(kW + 50, kH / 2.0f + 50 * (k - 1) + 0.5f); }
  // Screen (562, 42.5) falls on the button placed at world x 3.06, z -1.5. The lowest swatch is at
  // y 142.5 and both are 40 pixels high, so they don't overlap.
  static Vec2 overToolButton() { return Vec2(kW + 50, kH / 2.0f - 150 + 0.5f); }

  void frame(Vec2 pointer, bool down) {
    scene->setPointer(pointer, down);
    scene->frame(kDt);
  }
  void wait(float seconds) {
    // The pointer stays where it was, released. wait(kDt) is exactly one frame, and zero or less
    // runs none.
    for (float t = 0; t < seconds; t += kDt) frame(scene->input().pointer, false);
  }
  void tap(Vec2 at) {
    // Press and release need a frame each, or the scene would never see the button down.
    frame(at, true);
    frame(at, false);
  }
  // Press at the first point, one drag frame per further point, release.
  void stroke(const std::vector<Vec2>& points) {
    // Needs at least one point. The release repeats the last point, so it adds no movement: three
    // points take four frames.
    frame(points.front(), true);
    for (size_t i = 1; i < points.size(); ++i) frame(points[i], true);
    frame(points.back(), false);
  }
  // An upright stroke over column x from y0 to y1 in steps of step pixels.
  void upright(int x, int y0, int y1, int step = 10) {
    std::vector<Vec2> pts;
    // Strictly below y1, which is added once afterwards. upright(170, 2, 150) goes 2, 12 and so on
    // to 142, then 150, a last step of 8. step must be positive or the loop would not advance.
    for (int y = y0; y < y1; y += step) pts.push_back(over(x, y));
    pts.push_back(over(x, y1));
    stroke(pts);
  }
  // Lets the current card come to rest, with the shield off and the camera
  // landed, so that the palette takes presses.
  void waitForCard() {
    // Gives up after 600 frames, ten seconds of scene time, so a card that never settles leaves
    // the test's own checks to fail instead of hanging it.
    for (int i = 0; i < 600 && (sm->Timer >= 0 || shield->activeSelf() || !apc->takesPress());
         ++i) {
      wait(kDt);
    }
  }
  void start() {
    canvas->setEnabled(true);
    pen->setEnabled(true);
    sm->setEnabled(true);
  }

  PaintingOptions options;
  Object* cam = nullptr;
  Camera* camera = nullptr;
  Object *drawPos, *startPos, *zoomPos;
  TexturePtr white, picture;
  std::vector<TexturePtr> masks;
  Object* paintController = nullptr;
  AutoPaintController* apc = nullptr;
  AutoColorAdder* aca = nullptr;
  Object* drawing = nullptr;
  AutoPaintMe* canvas = nullptr;
  AutoPen* pen = nullptr;
  StencilManager* sm = nullptr;
  StrokeUndo* undo = nullptr;
  Object *staticRoller, *penRoller, *shield, *camBlock;
  AudioSource* paper = nullptr;
  std::vector<std::vector<Object*>> swatches;
  // This and the next two stay null without fullLevel.
  Final* final = nullptr;
  Object* finalButtons = nullptr;
  CrazyDiamond* diamonds = nullptr;

 private:
  Object* pose(const char* name, float height) {
    Object* o = scene->createObject(name);
    o->setPosition(Vec3(0.5f, height, 0));
    o->setEulerAngles(Vec3(90, 0, 0));
    return o;
  }

  Object* swatch(Object* palette, Colour c, int k) {
    Object* o = scene->createObject("Swatch" + std::to_string(k), palette);
    o->setTag("Color");
    // Strip pixel (562, 192 + 50 (k - 1)) in world axes.
    o->setPosition(Vec3(3.06f, 0, 0.5f * (k - 1)));
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cube";
    mesh->bounds.size = Vec3(0.4f, 0.1f, 0.4f);
    auto* mr = o->add<MeshRenderer>();
    mr->mesh = mesh;
    // One material per swatch: a shared one would give them all the colour set last.
    mr->material = std::make_shared<Material>();
    mr->material->colour = c;
    o->add<MeshCollider>();
    o->add<Outline>();
    auto* set = o->add<AutoSetColor>();
    set->ACA = aca;
    o->add<LockColor>()->LockMaterial = std::make_shared<Material>();
    Object* edge = scene->createObject("Edges", o);
    edge->add<MeshRenderer>()->mesh = mesh;
    return o;
  }

  void buildRest() {
    Scene& s = *scene;
    Object* roller = s.createObject("Roller");
    roller->setTag("Roller");
    auto* rl = roller->add<Roller>();
    rl->mat = std::make_shared<Material>();
    apc->rll = rl;
    sm->rlr = rl;

    Object* pulse = s.createObject("Pulse");
    auto* psr = pulse->add<SpriteRenderer>();
    // A texture of its own, the same size as the picture, so a pixel has the same index in both
    // and the overlay can change without touching the painting.
    psr->sprite = makeSprite(std::make_shared<Texture>(kW, kH), 100);
    auto* pp = pulse->add<PicturePulsation>();
    pp->SR = psr;
    pp->Picture = picture;
    canvas->PP = pp;
    sm->PP = pp;

    Object* ui = s.createObject("GamePlayCanvas");
    ui->add<UiCanvas>();
    Object* counter = s.createObject("MoneyPlace", ui);
    Object* cd = s.createObject("CrazyDiamond");
    cd->setTag("CrazyDiamond");
    diamonds = cd->add<CrazyDiamond>();
    diamonds->DPos = counter->add<UiElement>();
    Object* diamond = s.createObject("DiamondTemplate");
    diamond->setActive(false);
    diamonds->Diamond = diamond;
    Object* profit = s.createObject("Profit", ui);
    profit->setTag("DisProfit");
    auto* label = profit->add<UiText>();
    profit->add<DisProfit>()->text = label;

    Object* level = s.createObject("Level");
    level->setTag("Level");
    auto* fm = level->add<FinalMoving>();
    fm->FinalPosOfLevel = s.createObject("FinalPosOfLevel", level);
    fm->FinalPosOfCamera = s.createObject("FinalPosOfCamera", level);
    fm->Cam = cam;
    // Holds the camera that the stencil manager also uses, so it stays disabled while the cards
    // are being played.
    fm->setEnabled(false);
    Object* fin = s.createObject("Final");
    final = fin->add<Final>();
    final->Konfetti = s.createObject("Konfetti");
    final->Konfetti->setActive(false);
    final->Tools = s.createObject("Tools");
    final->SaveButton = s.createObject("SaveButton");
    final->QuitButton = s.createObject("QuitButton");
    finalButtons = s.createObject("FinalButtons");
    finalButtons->setActive(false);
    final->FinalButtons = finalButtons;
    sm->Finita = final;
  }
};

}  // namespace pindora::test
