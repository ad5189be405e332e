#pragma once
// Inside the advert stand-ins: the event queue and what they put on the screen. Not for
// the game; it uses Advertising.h, VideoAds.h and AdCreatives.h.
#include <functional>

#include "platform/ads/AdScript.h"
#include "platform/ads/AdTypes.h"

namespace vx {
class SceneObject;
}

namespace vx::ads::detail {

// Runs fn on the main thread at the start of the next frame (the input phase).
void Post(std::function<void()> fn);
// Registers the frame and reset hooks (idempotent).
void EnsureHooks();
// Called by the reset hook: services forget this run.
void ResetServices();
void ResetVideoService();

// The banner strip at the bottom of the screen, hidden until Show. Size in
// density-independent units.
SceneObject* CreateBannerView(BannerSize size);

struct FullScreenAd {
    AdKind kind = AdKind::Interstitial;
    VideoEnd end = VideoEnd::Player;
    std::function<void()> onWatched;             // a video reached its end
    std::function<void(bool watched)> onClosed;  // the screen closed
};
void ShowFullScreen(FullScreenAd ad);
bool FullScreenShowing();
int BannerViewCount();

}  // namespace vx::ads::detail
