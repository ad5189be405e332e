#pragma once
// The advertising service as the game uses it: a banner at the bottom of the screen,
// full-screen interstitials, and one shared rewarded-video object. Offline stand-ins: the
// banner shows the game's own promotions (AdCreatives.h), an interstitial is a full-screen
// page whose close button works after about two seconds, a rewarded video is a
// five-second clip with a progress bar and a close button; closing it early earns nothing.
//
// Whether anything loads, and how videos end, follows AdScript. Nothing loads before
// Initialize. Events reach their handlers on the main thread at the start of the next frame.
#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"

namespace vx::ads {

class Advertising {
public:
    // Once per run; a second call is logged and ignored.
    static void Initialize(const std::string& applicationId);
    static bool IsInitialized();
    static AdRequest BuildRequest(std::vector<std::string> testDevices = {});
    // Pixels per density-independent unit.
    static float DeviceScale();
    // The adaptive banner for the current orientation at that width: full width, 50 to 90
    // units high, growing with the width.
    static BannerSize AdaptiveBannerSize(int widthDp);

    // Stand-in figures (tests and scenarios).
    static constexpr float kInterstitialCloseDelay = 2.0f;  // real seconds
    static constexpr float kVideoSeconds = 5.0f;
    static constexpr float kVideoCloseDelay = 1.0f;  // close button works from then
    // Full-screen adverts on screen now.
    static bool IsFullScreenShowing();
    static int BannersAlive();
};

class BannerAd {
public:
    BannerAd(std::string adUnitId, BannerSize size, BannerPosition position);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    // Fetches an advert; when it fills, the banner is visible from then on until hidden.
    // A load that does not fill leaves nothing on screen and reports nothing.
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    bool IsLoaded() const;
    bool IsVisible() const;
    bool IsDestroyed() const;
    BannerSize size() const;
    const std::string& adUnitId() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Shows it full screen when loaded (once per load); otherwise logs and does nothing.
    void Show();
    void Destroy();

    // Raised when the player closes a shown interstitial.
    AdEvent<>& OnAdClosed();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The one rewarded-video object of the service, shared by every scene: a handler left
// registered also hears a video that a later scene shows.
class RewardedVideo {
public:
    static RewardedVideo& Instance();

    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const;
    // Plays it when loaded (once per load); otherwise logs and does nothing.
    void Show();

    AdEvent<const Reward&>& OnAdRewarded();  // the player earned the reward
    AdEvent<>& OnAdClosed();                 // the video screen closed, rewarded or not

    // Drops the loaded video and every handler (the engine's reset does this too).
    void ResetForRun();

private:
    RewardedVideo() = default;
    bool loaded_ = false;
    AdEvent<const Reward&> rewarded_;
    AdEvent<> closed_;
};

}  // namespace vx::ads
