/*
 * Gives the advert screens their identifiers, their load requests and the message boxes for videos
 * that fail. Ids reads the configuration on first use and keeps the result, which the test-device
 * request also draws on. The messages go through GlobalSettings and are dropped silently when it
 * has no instance.
 */
#include "services/Adverts.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/localization/Localization.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace Adverts {
namespace {

// Empty means not read yet; a failed read is kept too, so a bad file is logged once and not read
// again on each call.
std::optional<ads::AdConfigResult>& Cache() {
    static std::optional<ads::AdConfigResult> c;
    return c;
}

}  // namespace

const ads::AdConfig* Ids() {
    if (!Cache()) {
        Cache() = ads::LoadAdConfig(Paths::DataDir() / "ads.txt");
        if (!Cache()->ok) Log::Error("adverts off: " + Cache()->error);
    }
    return Cache()->ok ? &Cache()->config : nullptr;
}

// Pointers handed out earlier by Ids point into the cache and dangle after this; call Ids again.
void ReloadIds() {
    Cache().reset();
}

ads::AdRequest RequestWithTestDevices() {
    const ads::AdConfig* ids = Ids();
    return ads::Advertising::BuildRequest(ids ? ids->testDevices : std::vector<std::string>{});
}

ads::AdRequest RequestWithoutTestDevices() {
    return ads::Advertising::BuildRequest();
}

void ShowNoVideoAvailable() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    Localization& loc = Localization::Instance();
    gs->ShowErrorMsg(loc.GetTranslation("NetworkError"), loc.GetTranslation("Ok"),
                     gs->noNetworkIcon);
}

void ShowVideoSkipped() {
    if (GlobalSettings* gs = GlobalSettings::Instance())
        gs->ShowErrorMsg("The video ad was skipped before reaching the end!", "Ok",
                         gs->warningIcon);
}

void ShowVideoFailed() {
    if (GlobalSettings* gs = GlobalSettings::Instance())
        gs->ShowErrorMsg("The video ad failed!", "Ok", gs->noNetworkIcon);
}

}  // namespace Adverts
