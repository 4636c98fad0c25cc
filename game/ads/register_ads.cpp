#include "ads/morlend_ads.h"
#include "ads/vidra_ads.h"

#include "adnet/pump.h"

#include "engine/data/registry.h"

namespace game {

void registerAdsTypes(engine::Registry& registry) {
    registry.component<MorlendAds>("MorlendAds");
    registry.component<Vidra_Ads>("Vidra_Ads");
    // Added from code by the ad networks to the objects they deliver through;
    // registered so messages and dumps name it.
    registry.component<adnet::AdNetworkPump>("AdNetworkPump");
}

}  // namespace game
