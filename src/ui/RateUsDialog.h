#pragma once
// The rate-us question: rate now (opens the game's page in the app store), no thanks, or
// later. Rate now and no thanks end the asking for good ("RateUs" 0); later lets it come
// back after three more level starts. A fresh copy of GlobalSettings.rateUsPanelPrefab under
// "ModalPanelCanvas"; it scales its panel in and out on real time and removes itself.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace vx {
class AudioSource;
}

class RateUsDialog : public vx::Component {
public:
    vx::Ref<vx::SceneObject> woodPanel;  // holds the three answer buttons

    // The game's details page: host from the store configuration, this path and query.
    static constexpr const char* kStorePath = "/store/apps/details";
    static constexpr const char* kStoreQuery = "id=com.talvogames.vexol";

    void Awake() override;
    void Start() override;
    void Update() override;

    void YesRateUs();
    void NoThanks();
    void Later();
    void CloseDialog();

private:
    vx::Ref<vx::AudioSource> audioSource;
    bool closing = false;
};

// The dialog's template (GlobalSettings.rateUsPanelPrefab): a shade over the screen, and the
// panel "WoodPanel" with the question and the buttons "RateNowButton", "NoThanksButton" and
// "LaterButton".
vx::Template RateUsPanelTemplate();
