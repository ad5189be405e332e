#pragma once
// Outcomes of the advert stand-ins that a player causes (watching to the end, closing
// early) and that a tester needs (nothing loaded, failed, skipped, finished), so every
// path of the game's advert code can be reached on purpose.
//
// Per kind: whether a load fills (the advert is then loaded or ready), and how videos end.
// Settings hold until changed; they survive a relaunch within the same process.
//
// Modes of the --ads option (default fill):
//   fill   every kind fills; videos end as the player chooses
//   none   nothing fills: no banner, interstitials and videos are never loaded or ready
//   fail   nothing of the advertising service fills; the video service is ready but its
//          videos fail
//   skip   everything fills; every video is closed early (no reward; result Skipped)
#include <string>

#include "platform/ads/AdTypes.h"

namespace vx::ads {

enum class VideoEnd {
    Player,      // the player watches and closes it (a real run, or a scenario's clicks)
    Watch,       // plays to the end, then closes by itself: rewarded; result Finished
    CloseEarly,  // closed after a second: no reward; result Skipped
    Fail,        // ends at once: no reward; result Failed
};
const char* VideoEndName(VideoEnd end);
// "player", "watch" or "finished", "close" or "skipped", "fail" or "failed".
bool VideoEndFromName(const std::string& name, VideoEnd& out);

class AdScript {
public:
    static void SetLoads(AdKind kind, bool fills);
    static bool Loads(AdKind kind);
    static void SetVideoEnd(AdKind kind, VideoEnd end);
    static VideoEnd GetVideoEnd(AdKind kind);

    // Applies one of the modes above; false with why for an unknown name.
    static bool ApplyMode(const std::string& mode, std::string& why);
    static const std::string& Mode() { return mode_; }

private:
    static inline std::string mode_ = "fill";
};

}  // namespace vx::ads
