/*
 * Carries a picture in progress from one run to the next. A state read at creation waits in saved_
 * until Continue moves it to restore_; onUpdate then puts it back in two steps on separate frames,
 * textures first and palette second. After that onUpdate compares the stroke counter and the
 * unpaid diamonds with what the last save saw, and hands a fresh capture to the writer when either
 * differs. The file is removed when the last stencil is done or the picture is left.
 */
#include "flow/PictureResume.h"

#include <utility>

#include "canvas/AutoPaintMe.h"
#include "canvas/Brush.h"
#include "canvas/StrokeUndo.h"
#include "flow/UniversalLevel.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/DiamondMoving.h"
#include "stencils/AutoColorAdder.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "stencils/PicturePulsation.h"
#include "stencils/Roller.h"
#include "stencils/StencilManager.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(PictureResume) {
  t.field("UL", &PictureResume::UL).required();
  t.field("ContinueButton", &PictureResume::ContinueButton);
  t.field("PlayButton", &PictureResume::PlayButton);
  t.method("Continue", &PictureResume::Continue);
  t.method("Forget", &PictureResume::Forget);
}

namespace {

// False for a missing texture as well. Saved pictures are raw bytes, so both textures must share
// this one layout.
bool rgba(const TexturePtr& t) {
  return t && t->format() == TextureFormat::RGBA8;
}

// Copies as many bytes as it is given, so they must not exceed what the texture holds; fits()
// compares size and format before a restore. The upload then brings the change to the screen.
void putBytes(Texture& t, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), t.data());
  t.markAllChanged();
  t.upload();
}

}  // namespace

PictureResume::~PictureResume() {
  // Copies of the component share one writer, so only its last holder waits for the write and
  // reports.
  if (!writer_ || writer_.use_count() > 1) return;
  writer_->flush();
  reportWriteErrors();
}

void PictureResume::onCreate() {
  if (ContinueButton) ContinueButton->setActive(false);
  const std::string& folder = scene().services().folders.data;
  // A run without a data folder keeps nothing.
  if (folder.empty()) return;
  writer_ = std::make_shared<ResumeWriter>(resumePath(folder));
  std::string error;
  std::optional<PictureState> s = readPictureState(writer_->path(), &error);
  if (!s) {
    // No state and no error text passes silently; only a stated error moves the file aside.
    if (!error.empty()) setAside(error);
    return;
  }
  const int levels = static_cast<int>(UL->Levels.size());
  // The level is saved as an index, which could mean another picture once the number of levels
  // differs.
  if (s->levelCount != levels || !UL->levelObject(s->level)) {
    setAside(writer_->path() + ": it was saved at level " + std::to_string(s->level + 1) + " of " +
             std::to_string(s->levelCount) + ", the game has " + std::to_string(levels) +
             " levels");
    return;
  }
  saved_ = std::move(s);
  if (ContinueButton) ContinueButton->setActive(true);
  if (PlayButton) PlayButton->setActive(false);
}

void PictureResume::onUpdate() {
  if (!writer_) return;
  reportWriteErrors();
  Play p;
  if (!inPlay(p)) return;
  if (restoring_ == 1) {
    // The stencils take their masks in their own first frame.
    if (p.sm->St.size() != p.sm->AllStencil.size()) return;
    std::string why;
    if (!fits(p, *restore_, why)) {
      setAside(why);
      restore_.reset();
      restoring_ = 0;
      return;
    }
    putBack(p, *restore_);
    restoring_ = 2;
    return;
  }
  if (restoring_ == 2) {
    putBackPalette(p, *restore_);
    restore_.reset();
    restoring_ = 0;
    // Taken after the textures were put back, so that whatever the restore did to the counter is
    // not mistaken for a new stroke.
    changes_ = p.undo ? p.undo->changes() : 0;
    unpaid_ = unpaid();
    // The restored picture already has its file, so a landing diamond may update it and the end of
    // the picture removes it.
    written_ = true;
    return;
  }
  // Resumed past the first stencil, the opening never lifts the block over
  // the table; it goes once the card lies still.
  if (blockedLevel_ && p.sm->APC && p.sm->APC->Settled) {
    if (p.sm->CamBlock) p.sm->CamBlock->setActive(false);
    blockedLevel_ = false;
  }
  // Past the last stencil the picture is finished. This must return before capture(), which uses
  // actualStencil as an index. Clearing written_ makes the removal happen once.
  if (p.sm->actualStencil >= static_cast<int>(p.sm->AllStencil.size())) {
    if (written_) writer_->remove();
    written_ = false;
    return;
  }
  const uint64_t c = p.undo ? p.undo->changes() : 0;
  const int u = unpaid();
  // Diamonds land between strokes: each one paid is saved too, so that none
  // is paid twice after a restart.
  if (c != changes_ || (written_ && u != unpaid_)) {
    changes_ = c;
    unpaid_ = u;
    writer_->save(capture(p));
    written_ = true;
  }
}

// Only prepares the restore: the level objects and the stored level change now, while the paint
// waits until onUpdate finds the canvas in play. A second press finds saved_ empty and does
// nothing.
void PictureResume::Continue() {
  if (!saved_) return;
  Store& store = scene().store();
  const int level = saved_->level;
  const int shown = store.getInt(keys::kActualLevel);
  if (level != shown) {
    if (Object* o = UL->levelObject(shown)) o->setActive(false);
    if (Object* o = UL->levelObject(level)) o->setActive(true);
    store.setInt(keys::kActualLevel, level);
  }
  restore_ = std::move(saved_);
  // A moved-from optional still counts as holding a value, so it has to be emptied by hand.
  saved_.reset();
  restoring_ = 1;
  if (ContinueButton) ContinueButton->setActive(false);
  if (PlayButton) PlayButton->setActive(true);
}

void PictureResume::Forget() {
  // A picture saved earlier and not opened now stays for "Continue".
  if (writer_ && (written_ || restore_)) writer_->remove();
  written_ = false;
  restore_.reset();
  restoring_ = 0;
}

void PictureResume::saveNow() {
  Play p;
  if (!writer_ || !inPlay(p)) return;
  writer_->save(capture(p));
  written_ = true;
}

void PictureResume::flush() {
  if (writer_) writer_->flush();
}

// Looks the canvas up again only when the known one is gone or inactive, and fills p with plain
// pointers for use within the frame. The undo may be null even when this returns true, so callers
// test it.
bool PictureResume::inPlay(Play& p) {
  if (!apm_ || !apm_->object().activeInHierarchy()) {
    Object* d = scene().findWithTag("Drawing");
    apm_ = d ? d->get<AutoPaintMe>() : nullptr;
    sm_ = d ? d->get<StencilManager>() : nullptr;
    undo_ = d ? d->get<StrokeUndo>() : nullptr;
    // Another picture: its strokes count from here.
    changes_ = undo_ ? undo_->changes() : 0;
  }
  p.apm = apm_.get();
  p.sm = sm_.get();
  p.undo = undo_.get();
  return p.apm && p.sm && p.apm->isActiveAndEnabled() && p.apm->tex;
}

// Null when the scene has no such object, which callers treat as no money to pay.
CrazyDiamond* PictureResume::diamonds() {
  if (!cd_) {
    Object* o = scene().findWithTag("CrazyDiamond");
    cd_ = o ? o->get<CrazyDiamond>() : nullptr;
  }
  return cd_.get();
}

int PictureResume::unpaid() {
  CrazyDiamond* cd = diamonds();
  if (!cd) return 0;
  // A diamond on its way is not yet in the balance. Diamonds fly only while
  // a payout runs and until the last one lands (the count saved last is then
  // above what waits), so the scene is searched only then.
  const int waiting = static_cast<int>(cd->PartialColorCollector.size());
  // If 3 were unpaid at the last save and 2 wait now, the search runs even with the payout flag
  // off: one diamond in flight makes 3 again, and once it has landed the result is 2, which
  // onUpdate saves.
  if (!cd->DiamondIsActive && unpaid_ <= waiting) return waiting;
  return waiting + static_cast<int>(scene().findComponents<DiamondMoving>().size());
}

PictureState PictureResume::capture(const Play& p) {
  PictureState s;
  const StencilManager& sm = *p.sm;
  s.level = scene().store().getInt(keys::kActualLevel);
  s.levelCount = static_cast<int32_t>(UL->Levels.size());
  // Name and open pixel count together identify each stencil; fits() compares both before anything
  // is put back.
  for (size_t i = 0; i < sm.AllStencil.size(); ++i) {
    s.maskNames.push_back(i < sm.St.size() && sm.St[i] ? sm.St[i]->name() : std::string());
    s.openPixels.push_back(i < sm.StSpace.size() ? sm.StSpace[i] : 0);
  }
  s.stencil = sm.actualStencil;
  const Texture& pic = *p.apm->tex;
  s.width = pic.width();
  s.height = pic.height();
  if (const AutoPaintController* apc = sm.APC.get()) {
    s.brush = static_cast<int32_t>(apc->actualBrush);
    s.colour = apc->actualColor();
    s.gradient = apc->gradientColor;
  }
  if (CrazyDiamond* cd = diamonds()) {
    s.collected = cd->ColorCollector;
    s.unpaid = cd->PartialColorCollector;
    // unpaid() counts waiting and flying diamonds, so taking off the waiting ones leaves those in
    // flight: 3 less 2 is 1. Each is saved as waiting again, in the last collected colour, or
    // white if there is none.
    const size_t flying = static_cast<size_t>(unpaid()) - s.unpaid.size();
    for (size_t i = 0; i < flying; ++i) {
      s.unpaid.push_back(cd->ColorCollector.empty() ? Colour::white() : cd->ColorCollector.back());
    }
    s.payout = cd->DiamondIsActive || flying > 0;
  }
  const TexturePtr& card = sm.St[sm.actualStencil];
  // In another format the state goes back without picture or card bytes.
  if (!rgba(p.apm->tex) || !rgba(card)) return s;
  // The undo keeps both as the last stroke end left them: shared, not copied.
  if (p.undo && p.undo->atStrokeEnd() && p.undo->cardAtStrokeEnd()) {
    s.picture = p.undo->pictureAtStrokeEnd();
    s.card = p.undo->cardAtStrokeEnd();
    return s;
  }
  // Own copies, because painting goes on while the writer holds the state.
  s.picture = std::make_shared<const std::vector<uint8_t>>(pic.data(), pic.data() + pic.byteSize());
  s.card =
      std::make_shared<const std::vector<uint8_t>>(card->data(), card->data() + card->byteSize());
  return s;
}

// Runs before putBack changes anything, so a mismatch leaves the fresh level untouched. The
// stencil counts are compared first because the loop below indexes by the saved count.
bool PictureResume::fits(const Play& p, const PictureState& s, std::string& why) const {
  const StencilManager& sm = *p.sm;
  const std::string where = writer_->path() + ": ";
  const std::string level = "level " + std::to_string(s.level + 1);
  if (s.maskNames.size() != sm.AllStencil.size()) {
    why = where + "it was saved with " + std::to_string(s.maskNames.size()) + " stencils, " +
          level + " has " + std::to_string(sm.AllStencil.size());
    return false;
  }
  for (size_t i = 0; i < s.maskNames.size(); ++i) {
    const std::string name = sm.St[i] ? sm.St[i]->name() : std::string();
    // The pixel count catches a mask whose shape changed under the same name.
    if (s.maskNames[i] != name || s.openPixels[i] != sm.StSpace[i]) {
      why = where + "stencil " + std::to_string(i) + " of " + level +
            " is not the one it was saved with";
      return false;
    }
  }
  const Texture& pic = *p.apm->tex;
  const TexturePtr& card = sm.St[s.stencil];
  if (pic.width() != s.width || pic.height() != s.height || !rgba(p.apm->tex) || !rgba(card) ||
      card->width() != s.width || card->height() != s.height) {
    why = where + "it holds a picture of " + std::to_string(s.width) + " x " +
          std::to_string(s.height) + ", " + level + " paints " + std::to_string(pic.width()) +
          " x " + std::to_string(pic.height());
    return false;
  }
  return true;
}

// Brings the level to the saved stencil as if the earlier ones had just been painted. The order
// matters: texture bytes first, then the values derived from them.
void PictureResume::putBack(const Play& p, const PictureState& s) {
  StencilManager& sm = *p.sm;
  AutoPaintMe& apm = *p.apm;
  const int k = s.stencil;
  // The cards before this one have flown off, and only its palette is out.
  for (int i = 0; i < k; ++i) {
    if (sm.AllStencil[i]) sm.AllStencil[i]->setActive(false);
  }
  for (size_t i = 0; i < sm.Palitra.size(); ++i) {
    if (sm.Palitra[i]) sm.Palitra[i]->setActive(static_cast<int>(i) == k);
  }
  sm.actualStencil = k;
  if (k > 0) {
    // Its card comes in as after a card change, over the shield.
    sm.Timer = 1;
    if (sm.ProtectCollision) sm.ProtectCollision->setActive(true);
    blockedLevel_ = true;
  }
  putBytes(*apm.tex, *s.picture);
  const TexturePtr& card = sm.St[k];
  putBytes(*card, *s.card);
  apm.StencilTexture = card;
  // Read after the saved bytes are in, otherwise it would hold the card as it looked at the start.
  apm.allStColor = card->getPixels();
  // The replay of the picture starts from what is put back.
  apm.timeLapse.clear();
  apm.timeLapse.cardHanded(card.get());
  sm.CP = apm.GetWhiteSpace();
  if (apm.PP) apm.PP->PulseUpdate();
  // Undo starts anew from the restored picture.
  if (p.undo) p.undo->Reset();
  if (CrazyDiamond* cd = diamonds()) {
    cd->ColorCollector = s.collected;
    cd->PartialColorCollector = s.unpaid;
    cd->DiamondIsActive = s.payout;
  }
}

void PictureResume::putBackPalette(const Play& p, const PictureState& s) {
  StencilManager& sm = *p.sm;
  AutoPaintController* apc = sm.APC.get();
  if (!apc) return;
  // The tool button steps through the brushes in this order too.
  for (int i = 0; i < 4 && static_cast<int>(apc->actualBrush) != s.brush; ++i) {
    apc->OnMarkerDown();
  }
  // Set after the brush steps, so that the saved colour is the one that stays.
  apc->SetColor(s.colour);
  std::vector<AutoSetColor*> swatches;
  if (s.stencil < static_cast<int>(sm.Palitra.size()) && sm.Palitra[s.stencil]) {
    swatches = sm.Palitra[s.stencil]->getAllInChildren<AutoSetColor>();
  }
  // Picked again as a tap picks them, without the flying blob.
  for (const Colour& c : s.gradient) {
    if (apc->gradientColor.size() >= AutoPaintController::kMaxGradient) break;
    for (AutoSetColor* sw : swatches) {
      // Skips swatches already taken, so a gradient with the same colour twice marks two swatches,
      // at positions 0 and 1. A colour without a free swatch still joins the gradient.
      if (sw->mainColor != c || sw->ColorPositionInGradient != -1) continue;
      // The size before the colour is added is the index it will get.
      sw->ColorPositionInGradient = static_cast<int>(apc->gradientColor.size());
      if (sw->OL) sw->OL->setEnabled(true);
      break;
    }
    apc->AddColorInGradient(c);
  }
  if (sm.ACA) sm.ACA->SetGradient();
  if (apc->rll) apc->rll->UpdateGradient();
}

void PictureResume::setAside(const std::string& why) {
  // A write still under way could otherwise put the file back after it was moved.
  if (writer_) writer_->flush();
  const Clock* clock = scene().services().clock;
  // Without a clock service the system's own time is used.
  const auto now = clock ? clock->now() : std::chrono::system_clock::now();
  std::string to, error;
  if (!moveAsideBroken(writer_->path(), now, &to, &error)) {
    logWarning("PictureResume: ", why, "; ", error, "; the level starts fresh");
  } else {
    logWarning("PictureResume: ", why, "; moved aside to ", to, "; the level starts fresh");
  }
}

void PictureResume::reportWriteErrors() {
  const std::string e = writer_->takeError();
  // The same failure in a row is logged once, not after every stroke.
  if (e.empty() || e == lastError_) return;
  lastError_ = e;
  logWarning("PictureResume: the picture in progress could not be saved: ", e);
}

}  // namespace pindora
