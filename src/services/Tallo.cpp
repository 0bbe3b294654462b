#include "services/Tallo.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Tallo) {
  t.method("BeginEvent", &Tallo::BeginEvent);
  t.method("CompleteEvent", &Tallo::CompleteEvent);
  t.method("InterAdEvent", &Tallo::InterAdEvent);
  t.method("RewardedAdEvent", &Tallo::RewardedAdEvent);
  t.method("BannerAdEvent", &Tallo::BannerAdEvent);
}

// The analytics services are not connected yet; the reports go nowhere.
void Tallo::BeginEvent() {}
void Tallo::CompleteEvent() {}
void Tallo::InterAdEvent() {}
void Tallo::RewardedAdEvent() {}
void Tallo::BannerAdEvent() {}

}  // namespace pindora
