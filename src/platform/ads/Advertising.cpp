/*
 * Decides when banners, interstitials and the shared rewarded video count as loaded, and hands
 * shown adverts to the screen code. A load fills only after Initialize and only if AdScript allows
 * that kind. Showing a full-screen advert uses up its load and passes callbacks to ShowFullScreen;
 * these queue the events with Post, so handlers run on a later frame and not inside the closing
 * screen. ResetServices returns the service and the rewarded video to their starting state, after
 * which Initialize is needed again.
 */
#include "platform/ads/Advertising.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdScreens.h"
#include "platform/ads/AdScript.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace vx::ads {
namespace {

struct Service {
    bool initialized = false;
    std::string applicationId;
};

Service& S() {
    static Service s;
    return s;
}

// A load fills when the service runs and the script lets this kind fill.
bool Fills(AdKind kind) {
    return S().initialized && AdScript::Loads(kind);
}

}  // namespace

void Advertising::Initialize(const std::string& applicationId) {
    detail::EnsureHooks();
    // A second call keeps the first applicationId. ResetServices clears the flag, so the next run
    // can initialise again.
    if (S().initialized) {
        Log::Warning("advertising: already initialised");
        return;
    }
    S().initialized = true;
    S().applicationId = applicationId;
}

bool Advertising::IsInitialized() {
    return S().initialized;
}

AdRequest Advertising::BuildRequest(std::vector<std::string> testDevices) {
    return AdRequest{std::move(testDevices)};
}

float Advertising::DeviceScale() {
    // Density is relative to 160 dpi: 320 dpi gives 2.0. The floor of 1 keeps the scale above zero
    // when the reported dpi is zero or negative.
    return std::max(Screen::dpi, 1.0f) / 160.0f;
}

BannerSize Advertising::AdaptiveBannerSize(int widthDp) {
    widthDp = std::max(widthDp, 0);
    // The factor is 50/320, so a width of 320 gives 50, 400 gives 62.5 rounded to 63, and 576
    // gives 90. Narrower or wider banners stay at those limits.
    const int height = std::clamp(static_cast<int>(std::lround(widthDp * 0.15625)), 50, 90);
    return BannerSize{widthDp, height};
}

bool Advertising::IsFullScreenShowing() {
    return detail::FullScreenShowing();
}

int Advertising::BannersAlive() {
    return detail::BannerViewCount();
}

namespace detail {
void ResetServices() {
    // AdScript's settings are left alone here, as they must outlast a relaunch.
    S() = Service{};
    RewardedVideo::Instance().ResetForRun();
    ResetVideoService();
}
}  // namespace detail

// ---------------------------------------------------------------- banner

struct BannerAd::State {
    std::string unit;
    BannerSize size;
    Ref<SceneObject> view;
    bool loaded = false;
    bool wantVisible = true;
    bool destroyed = false;
};

BannerAd::BannerAd(std::string adUnitId, BannerSize size, BannerPosition)
    : state_(std::make_shared<State>()) {
    state_->unit = std::move(adUnitId);
    state_->size = size;
}

BannerAd::~BannerAd() {
    Destroy();
}

void BannerAd::LoadAd(const AdRequest&) {
    if (state_->destroyed) return;
    if (!Fills(AdKind::Banner)) return;  // no fill: nothing shows, nothing is reported
    // The view is made by the first load that fills and reused by later ones, so repeated loads do
    // not stack banners. A load that fills also brings back a hidden banner.
    if (!state_->view) state_->view = detail::CreateBannerView(state_->size);
    state_->loaded = true;
    state_->wantVisible = true;
    state_->view->SetActive(true);
}

void BannerAd::Show() {
    state_->wantVisible = true;
    if (state_->view) state_->view->SetActive(true);
}

void BannerAd::Hide() {
    state_->wantVisible = false;
    if (state_->view) state_->view->SetActive(false);
}

void BannerAd::Destroy() {
    // Makes a second call harmless, which matters because the destructor calls this again after an
    // explicit Destroy. The flag also stops a later LoadAd from creating a new view.
    if (state_->destroyed) return;
    state_->destroyed = true;
    state_->loaded = false;
    if (state_->view) vx::Destroy(state_->view.get());
    state_->view.reset();
}

bool BannerAd::IsLoaded() const {
    return state_->loaded && static_cast<bool>(state_->view);
}
bool BannerAd::IsVisible() const {
    return IsLoaded() && state_->view->activeSelf();
}
bool BannerAd::IsDestroyed() const {
    return state_->destroyed;
}
BannerSize BannerAd::size() const {
    return state_->size;
}
const std::string& BannerAd::adUnitId() const {
    return state_->unit;
}

// ---------------------------------------------------------------- interstitial

struct InterstitialAd::State {
    std::string unit;
    bool loaded = false;
    bool destroyed = false;
    AdEvent<> closed;
};

InterstitialAd::InterstitialAd(std::string adUnitId) : state_(std::make_shared<State>()) {
    state_->unit = std::move(adUnitId);
}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::LoadAd(const AdRequest&) {
    if (state_->destroyed) return;
    // Assigns the result either way, so a load that does not fill also drops an interstitial
    // loaded earlier. RewardedVideo::LoadAd differs: there an earlier load is kept.
    state_->loaded = Fills(AdKind::Interstitial);
}

bool InterstitialAd::IsLoaded() const {
    return state_->loaded && !state_->destroyed;
}

void InterstitialAd::Show() {
    if (!IsLoaded()) {
        Log::Info("advertising: no interstitial loaded");
        return;
    }
    // Cleared before the screen opens, so a second Show without a new load ends at the check
    // above.
    state_->loaded = false;
    detail::FullScreenAd ad;
    ad.kind = AdKind::Interstitial;
    // The state outlives this object: a destroyed interstitial raises nothing.
    std::weak_ptr<State> weak = state_;
    ad.onClosed = [weak](bool) {
        detail::Post([weak] {
            // Checked at delivery and not at closing, so a Destroy in the frame between still
            // silences the event. The locked pointer keeps the state alive while handlers run,
            // even if one of them deletes the InterstitialAd.
            if (auto s = weak.lock(); s && !s->destroyed) s->closed.Raise();
        });
    };
    detail::ShowFullScreen(std::move(ad));
}

void InterstitialAd::Destroy() {
    state_->destroyed = true;
    state_->loaded = false;
    state_->closed.Clear();
}

AdEvent<>& InterstitialAd::OnAdClosed() {
    return state_->closed;
}

// ---------------------------------------------------------------- rewarded video

RewardedVideo& RewardedVideo::Instance() {
    static RewardedVideo video;
    return video;
}

void RewardedVideo::LoadAd(const AdRequest&, const std::string&) {
    detail::EnsureHooks();
    if (Fills(AdKind::Rewarded)) loaded_ = true;
}

bool RewardedVideo::IsLoaded() const {
    return loaded_;
}

void RewardedVideo::Show() {
    if (!loaded_) {
        Log::Info("advertising: no rewarded video loaded");
        return;
    }
    loaded_ = false;
    detail::FullScreenAd ad;
    ad.kind = AdKind::Rewarded;
    // The ending is read when the video is shown; changing the script while it plays does not
    // affect this one.
    ad.end = AdScript::GetVideoEnd(AdKind::Rewarded);
    // The handler list is read when the queued call runs, so a handler removed before then is not
    // called. No lifetime check is needed, since Instance() is a static object.
    ad.onWatched = [] { detail::Post([] { Instance().rewarded_.Raise(Reward{}); }); };
    ad.onClosed = [](bool) { detail::Post([] { Instance().closed_.Raise(); }); };
    detail::ShowFullScreen(std::move(ad));
}

AdEvent<const Reward&>& RewardedVideo::OnAdRewarded() {
    return rewarded_;
}
AdEvent<>& RewardedVideo::OnAdClosed() {
    return closed_;
}

// Handlers must go too: this object outlives a run, and leftover ones would be called for videos
// of the next run.
void RewardedVideo::ResetForRun() {
    loaded_ = false;
    rewarded_.Clear();
    closed_.Clear();
}

}  // namespace vx::ads
