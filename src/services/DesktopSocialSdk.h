#pragma once
// The desktop's social platform SDK: it is up as soon as it is asked to
// start, and the window tells it when nobody can see the game (minimised or
// hidden) and when it is shown again; it passes that on to the game's hide
// callback, which pauses and resumes game time.

#include "platform/services.h"

namespace pindora {

class DesktopSocialSdk : public SocialSdk {
 public:
  bool isInitialized() const override { return initialized_; }
  void initialize(std::function<void()> initComplete,
                  std::function<void(bool shown)> onHide) override;
  void activateApp() override { ++activations_; }

  // From the window's events; repeated states are passed on once.
  void windowShown(bool shown);

  int activations() const { return activations_; }

 private:
  bool initialized_ = false;
  bool shown_ = true;
  int activations_ = 0;
  std::function<void(bool)> onHide_;
};

}  // namespace pindora
