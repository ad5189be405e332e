/*
 * Runs the second video service, which has no load step: a placement is ready whenever the service
 * is initialised and AdScript lets videos load. Show reports exactly one result per screen closing
 * or refused request, and Deliver queues it so that the callback never runs inside Show itself.
 */
#include "platform/ads/VideoAds.h"

#include "platform/ads/AdScreens.h"
#include "platform/ads/AdScript.h"
#include "platform/core/Log.h"

namespace vx::ads::VideoAds {
namespace {

struct Service {
    bool initialized = false;
    std::string gameId;
};
Service& S() {
    static Service s;
    return s;
}

void Deliver(const std::function<void(ShowResult)>& callback, ShowResult result) {
    // An empty callback queues nothing, so callers may leave it out. The queued function holds its
    // own copy, because the caller's ShowOptions is gone by the time it runs.
    if (!callback) return;
    detail::Post([callback, result] { callback(result); });
}

}  // namespace

void Initialize(const std::string& gameId, bool) {
    detail::EnsureHooks();
    if (S().initialized) {
        Log::Warning("video adverts: already initialised");
        return;
    }
    S().initialized = true;
    S().gameId = gameId;
}

bool IsInitialized() {
    return S().initialized;
}

bool IsReady(const std::string& placement) {
    // Nothing is used up by showing, so the placement is still ready straight after a video.
    return S().initialized && placement == kPlacement && AdScript::Loads(AdKind::Video);
}

void Show(const std::string& placement, ShowOptions options) {
    if (!IsReady(placement)) {
        Log::Info("video adverts: \"" + placement + "\" is not ready");
        Deliver(options.resultCallback, ShowResult::Failed);
        return;
    }
    detail::FullScreenAd ad;
    ad.kind = AdKind::Video;
    ad.end = AdScript::GetVideoEnd(AdKind::Video);
    // Taken at Show and kept for the closing callback, where it outranks watched: a failing video
    // reports Failed whatever watched says, and otherwise true gives Finished and false gives
    // Skipped.
    const bool fails = ad.end == VideoEnd::Fail;
    auto callback = options.resultCallback;
    ad.onClosed = [callback, fails](bool watched) {
        Deliver(callback, fails     ? ShowResult::Failed
                          : watched ? ShowResult::Finished
                                    : ShowResult::Skipped);
    };
    detail::ShowFullScreen(std::move(ad));
}

}  // namespace vx::ads::VideoAds

namespace vx::ads::detail {
// The video service forgets its run with the others (called from ResetServices).
void ResetVideoService() {
    VideoAds::S() = {};
}
}  // namespace vx::ads::detail
