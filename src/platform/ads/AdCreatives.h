#pragma once
// What the advert stand-ins show: the game fills each kind's picture area with its own
// promotions (a house advert). Index counts the adverts of that kind shown so far, so
// builders can take turns. A builder makes UI objects under `area` (a stretched UI object
// of the kind's size); animations it starts should run in real time. Without a builder
// the area stays a plain dark page.
#include <functional>

#include "platform/ads/AdTypes.h"

namespace vx {
class SceneObject;
}

namespace vx::ads {

using CreativeBuilder = std::function<void(SceneObject* area, int index)>;

void SetCreativeBuilder(AdKind kind, CreativeBuilder builder);

// The banner shows its next promotion this often (real seconds).
inline constexpr float kBannerRotateSeconds = 8.0f;

}  // namespace vx::ads
