#pragma once
// The run-long banner loader: starts both advert services once per run and loads the one
// banner every scene shares. The level controller shows and hides bannerView; callers
// check it first, it is empty until the first request has made it.
#include <memory>
#include <string>

#include "platform/ads/Advertising.h"
#include "platform/core/Component.h"

class AdMobLoader : public vx::Component {
public:
    static AdMobLoader* Instance() { return instance; }

    std::unique_ptr<vx::ads::BannerAd> bannerView;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The banner unit, then ShowBannerAd: the old banner goes before the new one is made.
    void RequestBanner();

private:
    vx::TimedSequence ShowBannerAd();
    static AdMobLoader* instance;
    std::string adUnitId;
    bool duplicate_ = false;
};
