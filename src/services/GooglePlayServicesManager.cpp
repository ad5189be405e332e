/*
 * Runs the start menu's sign-in and keeps its button and status line in step with the account.
 * Start either signs in or just draws the present state; SignIn works as a toggle, and its result
 * arrives later in SignInCallback. Both store the player's choice under SocialLogin, which the
 * next Start reads, and every path ends in Looks.
 */
#include "services/GooglePlayServicesManager.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/gameservices/GameServices.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;

GooglePlayServicesManager* GooglePlayServicesManager::instance = nullptr;

namespace {
std::string T(std::string_view phrase) {
    return Localization::Instance().GetTranslation(phrase);
}
}  // namespace

GooglePlayServicesManager::GooglePlayServicesManager() {
    ExposeOperation("SignIn", &GooglePlayServicesManager::SignIn);
}

void GooglePlayServicesManager::Awake() {
    // The manager lives with its scene: a new start menu's manager takes over.
    instance = this;
}

// When a newer manager has already taken over, the old one leaves its pointer alone.
void GooglePlayServicesManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GooglePlayServicesManager::Start() {
    GameServices& gs = GameServices::Instance();
    GameServicesConfig config;
    config.enableSavedGames = true;
    gs.SetDebugLog(true);
    gs.Initialize(config);
    // A missing key counts as 1, so a first run tries to sign in.
    const int social = PreferenceStore::Instance().GetInt(SavedKeys::SocialLogin, 1);
    if (!gs.IsSignedIn() && social == 1) {
        // Reached only while signed out; SignIn on a signed-in account would sign it out.
        SignIn();
        return;
    }
    if (gs.IsSignedIn())
        Looks(true, false);
    else if (social == 0)
        Looks(false, false);
}

void GooglePlayServicesManager::SignIn() {
    GameServices& gs = GameServices::Instance();
    if (!gs.IsSignedIn()) {
        // The answer can come after the menu's scene has gone, so the callback tests this
        // reference before using the manager.
        Ref<GooglePlayServicesManager> self(this);
        gs.SignIn([self](bool ok) {
            if (self) self->SignInCallback(ok);
        });
        return;
    }
    gs.SignOut();
    // Storing 0 stops the next Start from signing the player straight back in.
    PreferenceStore::Instance().SetInt(SavedKeys::SocialLogin, 0);
    Looks(false, true);
}

void GooglePlayServicesManager::SignInCallback(bool success) {
    GameServices& gs = GameServices::Instance();
    if (success) {
        gs.SetNoticePosition(NoticePosition::Bottom);
        Log::Info("Signed in as " + gs.PlayerDisplayName());
        PreferenceStore::Instance().SetInt(SavedKeys::SocialLogin, 1);
        Looks(true, true);
        return;
    }
    // A failure leaves SocialLogin as it was: if it was 1, the next Start tries again; if it was
    // 0, it stays signed out.
    Log::Info("Oops!!! Sign-in failed...");
    Looks(false, true);
    if (GlobalSettings* settings = GlobalSettings::Instance())
        settings->ShowErrorMsg(T("LoginFailed"), T("Ok"), settings->noNetworkIcon);
}

void GooglePlayServicesManager::ShowTexts() {
    Looks(GameServices::Instance().IsSignedIn(), false);
}

void GooglePlayServicesManager::ShowButtonLook(bool withColour) {
    Looks(GameServices::Instance().IsSignedIn(), withColour);
}

// Each element is optional and skipped when unset. Without withColour the button keeps its colour,
// and only the texts change.
void GooglePlayServicesManager::Looks(bool signedIn, bool withColour) {
    const std::string name = GameServices::Instance().PlayerDisplayName();
    const std::string version = "v" + Application::version;
    if (PlayServicesText)
        PlayServicesText->SetText(signedIn ? T("SignOut") + "\n" + name : T("SignIn"));
    if (statusText)
        statusText->SetText(signedIn ? version + " - " + T("ConnectedAs") + " " + name
                                     : version + "\n" + T("NotLoggedIn"));
    if (withColour && PlayServicesBtn)
        PlayServicesBtn->color = signedIn ? SignedInColour() : SignedOutColour();
}
