#pragma once
// Shows what the stored "Scene" state asks for when the scene is created anew:
// 0 (or anything unknown) the main menu, 1 play, 2 the level chooser, 3 the
// gallery.

#include "platform/scene.h"

namespace pindora {

class TapToStart;
class TapToChoose;
class GameMusicActivating;
class Tallo;

class WhichScene : public Component {
 public:
  // Runs after every component of the default order has been created, so the
  // creation steps of the routed components cannot undo the routing.
  static constexpr int kRoutingOrder = 1000;

  WhichScene() { setExecutionOrder(kRoutingOrder); }

  Ref<TapToStart> SimpleWay;
  Ref<TapToChoose> SimpleChoose;
  Ref<GameMusicActivating> GMA;
  Ref<Tallo> tallo;
  Ref<Object> MainMenu;
  Ref<Object> FirstCam;
  Ref<Object> GamePlay;
  Ref<Object> Gallery;
  Ref<Object> ChooseLevel;

  // Called once when the object is first active: routes the fresh scene.
  void onCreate() override;

  // Acts on "Scene" and writes it back to 0. Also run directly by the gallery
  // button, which opens the gallery without a reload.
  void Route();
};

}  // namespace pindora
