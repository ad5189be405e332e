/*
 * Registers script commands that drive the game's scene loader, dialogs and adverts. Each handler
 * looks up the service it needs when the command runs, not at registration, and returns an empty
 * string when it has done its work or a short reason when it could not. The two numbers after a
 * command's name bound its argument count, which is why handlers index their arguments without
 * checking.
 */
#include "scenes/GameCommands.h"

#include <memory>

#include "art/Icons.h"
#include "levelselect/SceneLoader.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/VideoAds.h"
#include "platform/app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Textures.h"
#include "services/Adverts.h"
#include "settings/GlobalSettings.h"
#include "ui/ModalPanel.h"

using namespace vx;

namespace {

using Args = ScenarioRunner::Args;

// An interstitial that outlives the command, as a screen's controller would hold it.
std::unique_ptr<ads::InterstitialAd>& Interstitial() {
    // Created on first use and kept until the program ends or another show-ad interstitial
    // replaces it, so the advert is still alive after the handler returns.
    static std::unique_ptr<ads::InterstitialAd> ad;
    return ad;
}

}  // namespace

void RegisterGameScenarioCommands() {
    ScenarioRunner::AddCommand("loader-load", 1, 1, "loader-load SCENE",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   SceneLoader* loader = SceneLoader::Instance();
                                   if (!loader) return "no SceneLoader in this run";
                                   loader->Loadlevel(a[0]);
                                   return "";
                               });
    ScenarioRunner::AddCommand(
        "show-question", 4, 4, "show-question TEXT YES NO ICON|ball:SKIN",
        [](const Args& a, ScenarioContext&) -> std::string {
            ModalPanel* panel = ModalPanel::Instance();
            if (!panel) return "no ModalPanel in the scene";
            // The fourth argument has two forms: "ball:" and a skin number, or an icon name. The
            // number starts after the five characters of the prefix.
            if (a[3].rfind("ball:", 0) == 0) {
                long long skin;
                if (!ScenarioRunner::ParseInt(a[3].substr(5), skin) || skin < 0)
                    return "ball:SKIN takes a skin number";
                GlobalSettings* gs = GlobalSettings::Instance();
                // Shops fill the materials; a script without one gets plain skins.
                while (gs && gs->ballMaterial.size() <= static_cast<size_t>(skin)) {
                    // Appends materials until the index exists: with two present and skin 2 asked
                    // for, one is added. Colour and pattern seed follow the index, so that one
                    // gets green 140 and seed 9, the same in every run. Materials already in the
                    // list are left alone.
                    auto m = std::make_shared<Material>();
                    const int i = static_cast<int>(gs->ballMaterial.size());
                    m->smoothness = 0.85f;
                    m->texture = Textures::BallSkin(256, Color::FromBytes(230, 60 + 40 * i, 40),
                                                    Color::FromBytes(255, 214, 64),
                                                    static_cast<uint32_t>(7 + i));
                    gs->ballMaterial.push_back(m);
                }
                // A ball question passes the skin index and no icon; the icon form below passes -1
                // for the skin.
                panel->Show(
                    a[0], a[1], a[2], [] {}, {}, 3, 1.5f, static_cast<int>(skin), nullptr);
                return "";
            }
            // The word none asks for a dialog without a picture. Any other name has to be found,
            // so a typing error fails the command instead of quietly showing no icon.
            SpritePtr icon = a[3] == "none" ? nullptr : Icons::ByName(a[3]);
            if (a[3] != "none" && !icon) return "no icon named \"" + a[3] + "\"";
            panel->Show(
                a[0], a[1], a[2], [] {}, {}, -1, -1.0f, -1, icon);
            return "";
        });
    ScenarioRunner::AddCommand("show-message", 2, 3, "show-message TEXT BUTTON [ICON]",
                               [](const Args& a, ScenarioContext&) -> std::string {
                                   GlobalSettings* gs = GlobalSettings::Instance();
                                   if (!gs) return "no GlobalSettings";
                                   // Here the icon is left out by omitting the argument; none has
                                   // no special meaning and is looked up like any name.
                                   SpritePtr icon = a.size() > 2 ? Icons::ByName(a[2]) : nullptr;
                                   if (a.size() > 2 && !icon)
                                       return "no icon named \"" + a[2] + "\"";
                                   gs->ShowErrorMsg(a[0], a[1], icon);
                                   return "";
                               });
    ScenarioRunner::AddCommand(
        "show-ad", 1, 1, "show-ad interstitial|rewarded|video",
        [](const Args& a, ScenarioContext&) -> std::string {
            // Checked before the kind of advert is known, so video also needs the identifiers
            // although it does not read them.
            const ads::AdConfig* ids = Adverts::Ids();
            if (!ids) return "no advert identifiers";
            if (a[0] == "interstitial") {
                // Assigning the new advert destroys the previous one.
                Interstitial() = std::make_unique<ads::InterstitialAd>(ids->interstitialUnit);
                Interstitial()->LoadAd(Adverts::RequestWithTestDevices());
                // Asked straight after LoadAd, so a load that completes later counts as not loaded
                // and nothing is shown.
                if (!Interstitial()->IsLoaded()) return "no interstitial loaded";
                Interstitial()->Show();
            } else if (a[0] == "rewarded") {
                ads::RewardedVideo& video = ads::RewardedVideo::Instance();
                video.LoadAd(Adverts::RequestWithTestDevices(), ids->rewardedUnit);
                if (!video.IsLoaded()) return "no rewarded video loaded";
                video.Show();
            } else if (a[0] == "video") {
                // Shown even when not ready: the service then reports Failed.
                ads::VideoAds::Show(
                    ads::VideoAds::kPlacement, ads::ShowOptions{[](ads::ShowResult r) {
                        // The outcome goes to the log alone. The command reports success once Show
                        // returns, whatever the video's result.
                        Log::Info(std::string("video result ") + ads::ResultName(r));
                    }});
            } else {
                return "show-ad takes interstitial, rewarded or video";
            }
            return "";
        });
}
