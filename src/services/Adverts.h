#pragma once
// The game's advert vocabulary shared by the screens that show adverts: the identifiers of
// the build (data/ads.txt), load requests with or without the test devices, and the
// messages a player sees when a video cannot be shown or was not watched.
#include <string>

#include "platform/ads/AdConfig.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/VideoAds.h"

namespace Adverts {

// Read and checked once per run; null (and logged) when the file is missing or bad. The
// services are then left uninitialised and no advert ever loads.
const vx::ads::AdConfig* Ids();
// Reads the file again (tests).
void ReloadIds();

vx::ads::AdRequest RequestWithTestDevices();
vx::ads::AdRequest RequestWithoutTestDevices();

// No advert available where a reward was offered: the message box with "NetworkError".
void ShowNoVideoAvailable();
// The second service's video was skipped or failed.
void ShowVideoSkipped();
void ShowVideoFailed();

}  // namespace Adverts
