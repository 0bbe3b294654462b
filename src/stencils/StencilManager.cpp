#include "stencils/StencilManager.h"

#include "canvas/AutoPaintMe.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/DisProfit.h"
#include "stencils/AutoColorAdder.h"
#include "stencils/AutoPaintController.h"
#include "stencils/Final.h"
#include "stencils/PicturePulsation.h"
#include "stencils/Roller.h"

namespace pindora {

PINDORA_COMPONENT(StencilManager) {
  t.needsTag("PaintController");
  t.field("AllStencil", &StencilManager::AllStencil).required();
  t.field("Palitra", &StencilManager::Palitra).required();
  t.field("ProtectCollision", &StencilManager::ProtectCollision);
  t.field("APM", &StencilManager::APM).required();
  t.field("MovingSpeed", &StencilManager::MovingSpeed);
  t.field("Finita", &StencilManager::Finita).required();
  t.field("ASPaper", &StencilManager::ASPaper);
  t.field("ACA", &StencilManager::ACA);
  t.field("Cam", &StencilManager::Cam).required();
  t.field("DrawPos", &StencilManager::DrawPos).required();
  t.field("StartPos", &StencilManager::StartPos).required();
  t.field("ZoomPos", &StencilManager::ZoomPos).required();
  t.field("PP", &StencilManager::PP).required();
  t.field("rlr", &StencilManager::rlr);
  t.field("CamBlock", &StencilManager::CamBlock).required();
  t.method("CheckSpace", &StencilManager::CheckSpace);
  t.check(&StencilManager::checkTextures);
}

namespace {

// The opening: a short wait, then the first card comes in while the camera
// flies to the painting pose fast enough to rest within a second and a half.
constexpr float kIntroWait = 0.3f;
constexpr float kIntroRate = 5.0f;
// After a card change the camera comes back as briskly, so the next palette
// is ready soon after its card lies down.
constexpr float kReturnRate = 4.0f;
// World units from its target at which the camera lands on it.
constexpr float kLanding = 0.01f;

// The pose of a card at rest over the picture.
const Vec3 kRestAngles(90, 0, -90);

TexturePtr cardTexture(Object* card) {
  if (!card) return nullptr;
  auto* sr = card->get<SpriteRenderer>();
  return sr && sr->sprite ? sr->sprite->texture : nullptr;
}

int openPixels(const Texture& t) {
  const Rect r = AutoPaintMe::kPaintArea.intersected({0, 0, t.width(), t.height()});
  if (t.channels() != 4) return 0;
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* a = t.data() + (static_cast<size_t>(y) * t.width() + r.x) * 4 + 3;
    for (int i = 0; i < r.width; ++i) n += a[4 * i] == 0;
  }
  return n;
}

void setShown(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void StencilManager::onStart() {
  Object* pc = scene().findWithTag("PaintController");
  APC = pc ? pc->get<AutoPaintController>() : nullptr;
  actualStencil = 0;
  Timer = kIntroWait;
  if (APC) APC->Settled = false;
  const size_t n = AllStencil.size();
  St.assign(n, nullptr);
  StSpace.assign(n, 0);
  StStartPos.assign(n, Vec3(0));
  StStartRot.assign(n, Vec3(0));
  for (size_t i = 0; i < n; ++i) {
    Object* card = AllStencil[i].get();
    St[i] = cardTexture(card);
    StSpace[i] = St[i] ? openPixels(*St[i]) : 0;
    if (card) {
      StStartPos[i] = card->position();
      StStartRot[i] = card->eulerAngles();
    }
  }
  handMask();
  for (size_t i = 0; i < Palitra.size(); ++i) setShown(Palitra[i], i == 0);
  // The cards still to come wait out of sight, each shown as it sets off:
  // on a squarer window than the one they were placed for, a corner of one
  // would stand in the picture.
  for (size_t i = 1; i < n; ++i) setShown(AllStencil[i], false);
}

void StencilManager::handMask() {
  if (!APM || actualStencil >= static_cast<int>(St.size())) return;
  const TexturePtr& mask = St[actualStencil];
  APM->StencilTexture = mask;
  APM->allStColor = mask ? mask->getPixels() : std::vector<Colour>{};
  APM->timeLapse.cardHanded(mask.get());
}

void StencilManager::CheckSpace(int ColoredSpace) {
  CP = ColoredSpace;
  // After the last stencil there is no count to compare with; a stroke that
  // still reaches here must not finish a stencil that does not exist.
  if (actualStencil < 0 || actualStencil >= static_cast<int>(StSpace.size())) return;
  const int S = StSpace[actualStencil];
  if (S - ColoredSpace <= S - kDoneBelow) return;

  if (rlr) rlr->ClearGradient();
  if (PP) PP->DesactivatePulsation();
  Object* cd = scene().findWithTag("CrazyDiamond");
  CD = cd ? cd->get<CrazyDiamond>() : nullptr;
  if (CD) {
    if (Object* dp = scene().findWithTag("DisProfit")) {
      if (auto* profit = dp->get<DisProfit>()) {
        profit->ShowProfit(CrazyDiamond::kValue *
                           static_cast<int>(CD->PartialColorCollector.size()));
      }
    }
    CD->DiamondIsActive = true;
  }
  if (APC) APC->ClearGradient();
  if (ACA) ACA->SetGradient();
  if (ASPaper) {
    ASPaper->pitch += 0.2f;
    ASPaper->play();
  }
  if (actualStencil < static_cast<int>(Palitra.size())) setShown(Palitra[actualStencil], false);
  ++actualStencil;
  Timer = 1;
  setShown(ProtectCollision, true);
  handMask();
  if (actualStencil < static_cast<int>(Palitra.size())) setShown(Palitra[actualStencil], true);
}

void StencilManager::onUpdate() {
  const float dt = scene().deltaTime();
  const int a = actualStencil;
  const int n = static_cast<int>(AllStencil.size());
  if (Timer >= 0) {
    if (a >= 1 && a - 1 < n && AllStencil[a - 1]) {
      AllStencil[a - 1]->translate(Vec3(-2 * MovingSpeed * dt, 0, 2 * MovingSpeed * dt),
                                   Space::World);
    }
    Timer -= dt;
    if (Object* target = a > 0 ? ZoomPos.get() : DrawPos.get()) cameraStep(a, *target, dt);
    // Once, as the timer runs out, when another card is about to come in.
    if (Timer < 0 && a != n && ASPaper) {
      ASPaper->pitch -= 0.1f;
      ASPaper->play();
    }
    if (APC) APC->Settled = false;
    return;
  }
  bool resting = true;
  if (a < n) {
    if (Object* card = AllStencil[a].get()) {
      card->setActive(true);
      const float m = glm::length(card->position());
      if (m < MovingSpeed * dt) {
        card->setPosition(Vec3(0));
        card->setEulerAngles(kRestAngles);
        setShown(ProtectCollision, false);
      } else {
        resting = false;
        card->translate(-(card->position() / m) * MovingSpeed * dt, Space::World);
        // The card turns to its rest pose in proportion to the way it has come.
        const float m1 = glm::length(card->position());
        const float m0 = glm::length(StStartPos[a]);
        card->setEulerAngles(((m0 - m1) * kRestAngles + m1 * StStartRot[a]) / m0);
      }
    }
  } else {
    if (Finita) Finita->ToFinal();
    setEnabled(false);
  }
  if (DrawPos) cameraStep(a, *DrawPos, dt);
  if (a == 0) setShown(CamBlock, false);
  if (APC) APC->Settled = resting && (!Cam || !DrawPos || Cam->position() == DrawPos->position());
}

void StencilManager::cameraStep(int a, Object& target, float dt) {
  if (!Cam || !DrawPos) return;
  const float k = a == 0 ? kIntroRate : &target == DrawPos.get() ? kReturnRate : 2.0f;
  Cam->translate(k * dt * (target.position() - Cam->position()), Space::World);
  // The approach would never quite arrive: close enough, the camera lands,
  // so that the palette beside the sheet stands still.
  if (glm::length(target.position() - Cam->position()) < kLanding) {
    Cam->setPosition(target.position());
  }
  Object* ref = a > 0 ? ZoomPos.get() : StartPos.get();
  if (!ref) return;
  const float D = glm::length(DrawPos->position() - ref->position());
  const float d = glm::length(DrawPos->position() - Cam->position());
  Cam->setEulerAngles(((D - d) * DrawPos->eulerAngles() + d * ref->eulerAngles()) / D);
}

// Every texture the strokes read beside the picture shares its pixel grid:
// a smaller one would be written past its end, and a mask without alpha has
// no open pixels, so its stencil would be done at once.
void StencilManager::checkTextures(const StencilManager& sm, std::vector<std::string>& problems) {
  const AutoPaintMe* apm = sm.APM.get();
  const auto* pictureRenderer = apm ? apm->object().get<SpriteRenderer>() : nullptr;
  if (!pictureRenderer || !pictureRenderer->sprite || !pictureRenderer->sprite->texture) {
    problems.push_back("the canvas '" + (apm ? apm->object().path() : std::string("?")) +
                       "' shows no picture sprite");
    return;
  }
  const Texture& picture = *pictureRenderer->sprite->texture;
  auto sizeText = [](const Texture& t) {
    return std::to_string(t.width()) + " x " + std::to_string(t.height());
  };
  auto same = [&](const TexturePtr& t, const std::string& what) {
    if (!t) return;
    if (t->width() != picture.width() || t->height() != picture.height()) {
      problems.push_back(what + " '" + t->name() + "' is " + sizeText(*t) + ", the picture '" +
                         picture.name() + "' is " + sizeText(picture));
    }
  };
  if (picture.format() != TextureFormat::RGBA8) {
    problems.push_back("the picture '" + picture.name() + "' has no alpha channel");
  }
  same(apm->WhiteTexture, "the blank sheet");
  if (const PicturePulsation* pp = sm.PP.get()) {
    same(pp->Picture, "the overlay's picture");
    if (const auto* sr = pp->object().get<SpriteRenderer>(); sr && sr->sprite) {
      same(sr->sprite->texture, "the overlay");
    }
  }
  for (size_t i = 0; i < sm.AllStencil.size(); ++i) {
    const TexturePtr mask = cardTexture(sm.AllStencil[i].get());
    const std::string what = "the mask of stencil " + std::to_string(i);
    if (!mask) {
      problems.push_back(what + " ('" + (sm.AllStencil[i] ? sm.AllStencil[i]->path() : "?") +
                         "') shows no sprite");
      continue;
    }
    same(mask, what);
    if (mask->format() != TextureFormat::RGBA8) {
      problems.push_back(what + " '" + mask->name() + "' has no alpha channel");
    }
  }
}

}  // namespace pindora
