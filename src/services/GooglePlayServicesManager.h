#pragma once
// Signs the player in to the game-services account in the start menu: on its own at start
// unless the player signed out ("SocialLogin" 0), or by the sign-in button, which signs out
// when signed in. Drives the button's label and colour and the status line.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Image;
class Text;
}  // namespace vx

class GooglePlayServicesManager : public vx::Component {
public:
    vx::Ref<vx::Image> PlayServicesBtn;
    vx::Ref<vx::Text> PlayServicesText;
    vx::Ref<vx::Text> statusText;

    static GooglePlayServicesManager* Instance() { return instance; }

    GooglePlayServicesManager();
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SignIn();
    void SignInCallback(bool success);

    // The looks of the sign-in elements for the present state: the texts, and the button's
    // colour too when withColour.
    void ShowTexts();
    void ShowButtonLook(bool withColour);

    static vx::Color SignedInColour() { return vx::Color::FromBytes(0, 230, 0, 255); }
    static vx::Color SignedOutColour() { return vx::Color::FromBytes(255, 30, 30, 255); }

private:
    void Looks(bool signedIn, bool withColour);
    static GooglePlayServicesManager* instance;
};
