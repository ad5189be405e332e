#pragma once
// What the advertising stand-ins and the game share: requests, sizes, rewards, results,
// and the event lists whose handlers the game adds and removes.
//
// Events are never raised from inside a call of the game: the stand-ins queue them and
// deliver them on the main thread at the start of the next frame (the engine's input
// phase), as a real service's callbacks would arrive from the frame loop.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx::ads {

// The four kinds of advert the game uses: the three of the advertising service and the
// one rewarded placement of the second video service.
enum class AdKind { Banner, Interstitial, Rewarded, Video };
inline constexpr AdKind kAllKinds[] = {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded,
                                       AdKind::Video};
const char* KindName(AdKind kind);
// "banner", "interstitial", "rewarded", "video"; false when unknown.
bool KindFromName(const std::string& name, AdKind& out);

// A load request: built fresh for each load, optionally naming test devices.
struct AdRequest {
    std::vector<std::string> testDevices;
};

// Banner size in density-independent units.
struct BannerSize {
    int width = 0;
    int height = 0;
};

enum class BannerPosition { Bottom };

// What a rewarded video grants; the game ignores the contents.
struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// Result of the second video service. Finished: watched to the end, the reward is earned.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* ResultName(ShowResult result);

// A list of handlers of one advert event. Add gives a token for Remove.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    int Add(Handler h) {
        handlers_.push_back({++next_, std::move(h)});
        return next_;
    }
    void Remove(int token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    void Clear() { handlers_.clear(); }
    int Count() const { return static_cast<int>(handlers_.size()); }
    // Runs a copy, so a handler may add or remove handlers.
    void Raise(Args... args) const {
        std::vector<Handler> copy;
        for (auto& e : handlers_) copy.push_back(e.handler);
        for (auto& h : copy)
            if (h) h(args...);
    }

private:
    struct Entry {
        int token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    int next_ = 0;
};

}  // namespace vx::ads
