/*
 * Keeps one banner loader alive across scenes and runs the banner's life from start-up to reload.
 * Awake settles which instance stays, Start initialises both advert services, then RequestBanner
 * stores the unit and starts the timed sequence that builds and loads the banner. Without
 * identifiers the chain stops before any service starts.
 */
#include "services/AdMobLoader.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "services/Adverts.h"
#include "services/HouseAds.h"

using namespace vx;

AdMobLoader* AdMobLoader::instance = nullptr;

void AdMobLoader::Awake() {
    if (instance && instance != this) {
        // Start checks this flag, so a second loader never initialises the services again.
        duplicate_ = true;
        vx::Destroy(sceneObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(sceneObject());
    HouseAds::Install();
}

void AdMobLoader::Start() {
    if (duplicate_) return;
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    const ads::AdConfig* ids = Adverts::Ids();
    if (!ids) return;  // logged by Ids: no identifiers, no adverts
    ads::VideoAds::Initialize(ids->videoGameId, false);
    ads::Advertising::Initialize(ids->applicationId);
    RequestBanner();
}

void AdMobLoader::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the surviving loader.
    if (instance == this) instance = nullptr;
}

void AdMobLoader::RequestBanner() {
    const ads::AdConfig* ids = Adverts::Ids();
    if (!ids) return;
    adUnitId = ids->bannerUnit;
    StartSequence(ShowBannerAd());
}

TimedSequence AdMobLoader::ShowBannerAd() {
    co_await WaitForSeconds(0.1f);
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    // A device that reports no safe area is sized from the whole screen.
    const float width =
        Screen::safeArea.width > 0 ? Screen::safeArea.width : static_cast<float>(Screen::width);
    // Pixels become density-independent units, cut to a whole number: 1080 pixels at scale 2.625
    // give 411.
    const ads::BannerSize size = ads::Advertising::AdaptiveBannerSize(
        static_cast<int>(width / ads::Advertising::DeviceScale()));
    bannerView = std::make_unique<ads::BannerAd>(adUnitId, size, ads::BannerPosition::Bottom);
    bannerView->LoadAd(Adverts::RequestWithTestDevices());
    co_await NextFrame{};
}
