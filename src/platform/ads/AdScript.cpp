/*
 * Holds the settings that decide whether each kind of advert loads and how each video ends, and
 * turns names into enum values and back. All settings live in one process-wide object behind S(),
 * so a change is seen by the next call that asks. ApplyMode sets several of them at once through
 * the same setters that can also be called one by one, so whichever call comes last wins.
 */
#include "platform/ads/AdScript.h"

#include <map>

namespace vx::ads {
namespace {

struct Settings {
    std::map<AdKind, bool> loads{{AdKind::Banner, true},
                                 {AdKind::Interstitial, true},
                                 {AdKind::Rewarded, true},
                                 {AdKind::Video, true}};
    // Only the two video kinds have an entry here; GetVideoEnd answers for the others.
    std::map<AdKind, VideoEnd> ends{{AdKind::Rewarded, VideoEnd::Player},
                                    {AdKind::Video, VideoEnd::Player}};
};

Settings& S() {
    static Settings s;
    return s;
}

}  // namespace

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Video:
            return "video";
    }
    return "?";
}

// Compares against KindName, so both directions share one spelling. An unknown name leaves out
// untouched.
bool KindFromName(const std::string& name, AdKind& out) {
    for (AdKind k : kAllKinds)
        if (name == KindName(k)) {
            out = k;
            return true;
        }
    return false;
}

const char* ResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "?";
}

const char* VideoEndName(VideoEnd end) {
    switch (end) {
        case VideoEnd::Player:
            return "player";
        case VideoEnd::Watch:
            return "watch";
        case VideoEnd::CloseEarly:
            return "close";
        case VideoEnd::Fail:
            return "fail";
    }
    return "?";
}

// Two spellings may lead to one value, so a name does not always survive the round trip: "skipped"
// becomes CloseEarly, which VideoEndName gives back as "close".
bool VideoEndFromName(const std::string& name, VideoEnd& out) {
    static const std::map<std::string, VideoEnd> names{
        {"player", VideoEnd::Player},      {"watch", VideoEnd::Watch},
        {"finished", VideoEnd::Watch},     {"close", VideoEnd::CloseEarly},
        {"skipped", VideoEnd::CloseEarly}, {"fail", VideoEnd::Fail},
        {"failed", VideoEnd::Fail}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

void AdScript::SetLoads(AdKind kind, bool fills) {
    S().loads[kind] = fills;
}
bool AdScript::Loads(AdKind kind) {
    return S().loads[kind];
}
void AdScript::SetVideoEnd(AdKind kind, VideoEnd end) {
    S().ends[kind] = end;
}
VideoEnd AdScript::GetVideoEnd(AdKind kind) {
    // Looks up with find so that asking about a kind without an entry adds nothing to the map.
    auto it = S().ends.find(kind);
    return it == S().ends.end() ? VideoEnd::Player : it->second;
}

bool AdScript::ApplyMode(const std::string& mode, std::string& why) {
    bool advertising, video;
    VideoEnd end;
    if (mode == "fill") {
        advertising = video = true;
        end = VideoEnd::Player;
    } else if (mode == "none") {
        advertising = video = false;
        end = VideoEnd::Player;
    } else if (mode == "fail") {
        // With these values Banner, Interstitial and Rewarded do not load, while Video does, so
        // its Show gets past the ready check and then reports Failed.
        advertising = false;
        video = true;
        end = VideoEnd::Fail;
    } else if (mode == "skip") {
        advertising = video = true;
        end = VideoEnd::CloseEarly;
    } else {
        // Returns before any setter runs, so an unknown mode leaves the previous settings and
        // mode_ in force.
        why = "--ads is fill, none, fail or skip, not \"" + mode + "\"";
        return false;
    }
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        SetLoads(k, advertising);
    SetLoads(AdKind::Video, video);
    SetVideoEnd(AdKind::Rewarded, end);
    SetVideoEnd(AdKind::Video, end);
    mode_ = mode;
    return true;
}

}  // namespace vx::ads
