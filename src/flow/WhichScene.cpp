#include "flow/WhichScene.h"

#include "flow/TapToChoose.h"
#include "flow/TapToStart.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"
#include "stencils/GameMusicActivating.h"

namespace pindora {

PINDORA_COMPONENT(WhichScene) {
  t.field("SimpleWay", &WhichScene::SimpleWay);
  t.field("SimpleChoose", &WhichScene::SimpleChoose);
  t.field("GMA", &WhichScene::GMA);
  t.field("tallo", &WhichScene::tallo);
  t.field("MainMenu", &WhichScene::MainMenu);
  t.field("FirstCam", &WhichScene::FirstCam);
  t.field("GamePlay", &WhichScene::GamePlay);
  t.field("Gallery", &WhichScene::Gallery);
  t.field("ChooseLevel", &WhichScene::ChooseLevel);
  t.method("Route", &WhichScene::Route);
  t.order(WhichScene::kRoutingOrder);
}

void WhichScene::onCreate() {
  Route();
}

void WhichScene::Route() {
  Store& store = scene().store();
  switch (store.getInt("Scene")) {
    case 1:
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
  store.setInt("Scene", 0);
}

}  // namespace pindora
