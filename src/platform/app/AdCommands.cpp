/*
 * Adds the scenario commands that script how adverts turn out and check what is on screen. The ads
 * commands write the wanted outcome into AdScript, while the expect commands only read Advertising
 * and the scene's objects. Each handler answers with an empty string when it passes, or with the
 * message that makes the runner stop the script.
 */
#include "platform/app/AdCommands.h"

#include "platform/ads/AdScript.h"
#include "platform/ads/Advertising.h"
#include "platform/app/ScenarioRunner.h"
#include "platform/core/SceneObject.h"

namespace vx {
namespace {

using Args = ScenarioRunner::Args;
using namespace vx::ads;

// The kinds a command names: one kind, or "all" of those allowed.
bool Kinds(const std::string& name, std::vector<AdKind> all, std::vector<AdKind>& out) {
    if (name == "all") {
        out = std::move(all);
        return true;
    }
    AdKind k;
    if (!KindFromName(name, k)) return false;
    // A real kind that the command does not allow is refused as well: "banner" passes
    // KindFromName, but for ads-video-end the list holds just Rewarded and Video, so the result is
    // false and out stays as it was.
    for (AdKind a : all)
        if (a == k) {
            out = {k};
            return true;
        }
    return false;
}

}  // namespace

void RegisterAdCommands() {
    // Outcomes are set before a launch so the first scene's adverts follow them.
    for (const char* c : {"ads-mode", "ads-fill", "ads-video-end"})
        ScenarioRunner::RunsBeforeLaunch(c);
    ScenarioRunner::AddCommand("ads-mode", 1, 1, "ads-mode fill|none|fail|skip",
                               [](const Args& a, ScenarioContext&) {
                                   std::string why;
                                   // The text that ApplyMode leaves in why becomes the command's
                                   // own result, so the command passes when why is empty.
                                   AdScript::ApplyMode(a[0], why);
                                   return why;
                               });
    ScenarioRunner::AddCommand(
        "ads-fill", 2, 2, "ads-fill banner|interstitial|rewarded|video|all true|false",
        [](const Args& a, ScenarioContext&) -> std::string {
            std::vector<AdKind> kinds;
            if (!Kinds(a[0], {std::begin(kAllKinds), std::end(kAllKinds)}, kinds))
                return "unknown advert kind \"" + a[0] + "\"";
            bool fills;
            if (!ScenarioRunner::ParseBool(a[1], fills)) return "expected true or false";
            // Both arguments have been checked by now, so a mistyped value changes none of the
            // kinds, even with "all".
            for (AdKind k : kinds) AdScript::SetLoads(k, fills);
            return "";
        });
    ScenarioRunner::AddCommand(
        "ads-video-end", 2, 2, "ads-video-end rewarded|video|all player|watch|close|fail",
        [](const Args& a, ScenarioContext&) -> std::string {
            std::vector<AdKind> kinds;
            if (!Kinds(a[0], {AdKind::Rewarded, AdKind::Video}, kinds))
                return "videos are rewarded, video or all, not \"" + a[0] + "\"";
            VideoEnd end;
            if (!VideoEndFromName(a[1], end))
                return "a video ends player, watch, close or fail, not \"" + a[1] + "\"";
            for (AdKind k : kinds) AdScript::SetVideoEnd(k, end);
            return "";
        });
    ScenarioRunner::AddCommand("expect-ad-showing", 1, 1, "expect-ad-showing true|false",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   bool want;
                                   if (!ScenarioRunner::ParseBool(a[0], want))
                                       return "expected true or false";
                                   bool is = Advertising::IsFullScreenShowing();
                                   if (is == want) return "";
                                   return is ? "a full-screen advert is showing"
                                             : "no full-screen advert is showing";
                               });
    ScenarioRunner::AddCommand(
        "expect-banner", 1, 1, "expect-banner visible|hidden|none",
        [](const Args& a, ScenarioContext&) -> std::string {
            // The search has to include inactive objects. Otherwise a canvas that exists but is
            // switched off could not be told from one that was never made, and "hidden" would read
            // as "none".
            SceneObject* canvas = SceneObject::FindIncludingInactive("AdBannerCanvas");
            std::string now = !canvas ? "none" : canvas->activeInHierarchy() ? "visible" : "hidden";
            // A misspelt state gets its own message here, rather than one that blames the banner.
            if (a[0] != "visible" && a[0] != "hidden" && a[0] != "none")
                return "expected visible, hidden or none";
            return now == a[0] ? std::string() : "the banner is " + now + ", expected " + a[0];
        });
}

}  // namespace vx
