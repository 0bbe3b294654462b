/*
 * Replaces the app's pending reminder each time the component is created or SetNotification() is
 * called. The text is worked out at that moment from the level total and the stored progress, so
 * it does not follow progress made later unless SetNotification() runs again.
 */
#include "services/Notes.h"

#include <chrono>

#include "platform/registry.h"
#include "platform/services.h"
#include "platform/store.h"
#include "stencils/ActivatingVictoryMusic.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(Notes) {
  t.required("AVM", &Notes::AVM);
  t.method("SetNotification", &Notes::SetNotification);
}

void Notes::onCreate() {
  SetNotification();
}

std::string Notes::reminderText(int32_t G, int32_t M) {
  // 32-bit arithmetic that wraps, so a damaged "MaxLevel" cannot overflow.
  auto coloured = static_cast<int32_t>(static_cast<uint32_t>(M) + 1u);
  // G = 10 and M = 3 give "You colored 4 pictures, there are 7 more!": M counts from 0, hence the
  // one added above.
  auto remaining = static_cast<int32_t>(static_cast<uint32_t>(G) - static_cast<uint32_t>(M));
  if (remaining == 0) return "Let's choose a picture to color it";
  return "You colored " + std::to_string(coloured) + " pictures, there are " +
         std::to_string(remaining) + " more!";
}

void Notes::SetNotification() {
  Services& services = scene().services();
  LocalNotifications* notes = services.notifications;
  if (!notes) return;
  int32_t G = AVM->GeneralMaxLevel;
  int32_t M = scene().store().getInt(keys::kMaxLevel);
  notes->cancelAll();

  NotificationChannel channel;
  channel.id = "042";
  channel.name = "Default Channel";
  channel.description = "You draw very nice";
  channel.importance = 4;
  channel.lockScreenVisibility = 0;
  // Registered before sending, since the notification is sent under this channel's id.
  notes->registerChannel(channel);

  Notification n;
  n.title = "Pindora";
  n.text = reminderText(G, M);
  n.largeIcon = "justicon";
  // The service clock, when there is one, decides the time, so a substituted clock moves the
  // reminder too.
  auto now = services.clock ? services.clock->now() : std::chrono::system_clock::now();
  n.fireTime = now + std::chrono::hours(24);
  notes->send(n, channel.id);
}

}  // namespace pindora
