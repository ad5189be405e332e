#pragma once
// The second video-advert service: one rewarded placement, "rewardedVideo". Show plays the
// video and calls the result callback once, on the main thread from the frame loop:
// Finished when watched to the end, Skipped when closed early, Failed when it could not
// play. Whether the placement is ready, and how videos end, follows AdScript.
#include <functional>
#include <string>

#include "platform/ads/AdTypes.h"

namespace vx::ads {

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

namespace VideoAds {

inline constexpr const char* kPlacement = "rewardedVideo";

// Once per run.
void Initialize(const std::string& gameId, bool testMode);
bool IsInitialized();
bool IsReady(const std::string& placement);
void Show(const std::string& placement, ShowOptions options);

}  // namespace VideoAds
}  // namespace vx::ads
