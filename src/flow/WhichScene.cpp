/*
 * Reads a stored request once, when the scene is created or Route is called directly, and carries
 * it out by pressing the menu's buttons in code or switching screens itself. The request is then
 * cleared.
 */
#include "flow/WhichScene.h"

#include "flow/TapToChoose.h"
#include "flow/TapToStart.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"
#include "stencils/GameMusicActivating.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(WhichScene) {
  t.field("SimpleWay", &WhichScene::SimpleWay).required();
  t.field("SimpleChoose", &WhichScene::SimpleChoose).required();
  t.field("GMA", &WhichScene::GMA).required();
  t.field("tallo", &WhichScene::tallo).required();
  t.field("MainMenu", &WhichScene::MainMenu).required();
  t.field("FirstCam", &WhichScene::FirstCam).required();
  t.field("GamePlay", &WhichScene::GamePlay).required();
  t.field("Gallery", &WhichScene::Gallery).required();
  t.field("ChooseLevel", &WhichScene::ChooseLevel).required();
  t.method("Route", &WhichScene::Route);
  t.order(WhichScene::kRoutingOrder);
}

void WhichScene::onCreate() {
  Route();
}

void WhichScene::Route() {
  Store& store = scene().store();
  switch (store.getInt(keys::kScene)) {
    case 1:
      // Tap uses the gradient strip that TapToStart::onCreate looks up, so that step must have run
      // before this one.
      SimpleWay->Tap();
      GMA->Activate();
      tallo->BeginEvent();
      break;
    case 2:
      SimpleChoose->Tap();
      break;
    case 3:
      MainMenu->setActive(false);
      FirstCam->setActive(false);
      GamePlay->setActive(false);
      Gallery->setActive(true);
      ChooseLevel->setActive(false);
      break;
    default:
      // The main menu is what the scene is built with.
      break;
  }
  // Clearing makes the request count once; a 2 left here would open the chooser again at the next
  // scene creation.
  store.setInt(keys::kScene, 0);
}

}  // namespace pindora
