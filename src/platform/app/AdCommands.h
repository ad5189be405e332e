#pragma once
namespace vx {
// Adds the scenario commands that force advert outcomes and check what the adverts show:
//   ads-mode fill|none|fail|skip                    as the --ads option
//   ads-fill banner|interstitial|rewarded|video|all true|false
//   ads-video-end rewarded|video|all player|watch|close|fail   (finished, skipped, failed too)
//   expect-ad-showing true|false                    a full-screen advert is on screen
//   expect-banner visible|hidden|none
void RegisterAdCommands();
}  // namespace vx
