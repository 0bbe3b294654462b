#pragma once
// Schedules the one reminder a day ahead: every earlier notification of the
// app goes, and a new one counts the pictures coloured and still to come.

#include <string>

#include "platform/scene.h"

namespace pindora {

class ActivatingVictoryMusic;

class Notes : public Component {
 public:
  // Only its GeneralMaxLevel is read.
  Ref<ActivatingVictoryMusic> AVM;

  void onCreate() override;

  void SetNotification();

  // The reminder for the highest level G and the stored "MaxLevel" M.
  static std::string reminderText(int32_t G, int32_t M);
};

}  // namespace pindora
