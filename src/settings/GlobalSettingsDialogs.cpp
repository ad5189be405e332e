// GlobalSettings: the message box and the quit question.
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "ui/ModalPanel.h"

using namespace vx;

void GlobalSettings::ShowErrorMsg(const std::string& msg, const std::string& btnMsg,
                                  SpritePtr icon) {
    SceneObject* canvas = SceneObject::Find(ObjectNames::ModalPanelCanvas);
    if (!canvas) {
        // Setting the flag with no box to close would leave the back key to nothing for the
        // rest of the scene.
        Log::Error("ShowErrorMsg: no ModalPanelCanvas in the scene; message not shown: " + msg);
        return;
    }
    SceneObject* box = Instantiate(panelErrorMsgPrefab, canvas);
    if (!box) return;
    // Set only once the box exists, so a failed copy leaves the flag as it was.
    isShowingErrorMsg = true;
    // Takes the first Text found in the box, so the template must keep the message ahead of the
    // button's label; that label is then searched for from the button itself.
    Text* label = box->GetComponentInChildren<Text>(true);
    Button* button = box->GetComponentInChildren<Button>(true);
    Text* buttonLabel =
        button ? button->sceneObject()->GetComponentInChildren<Text>(true) : nullptr;
    // The picture is looked up from the message label, not the box, so the icon cannot land on the
    // button's or the backdrop's image.
    if (label && icon)
        if (auto* image = label->sceneObject()->GetComponentInChildren<Image>(true))
            image->sprite = icon;
    if (label) label->SetText(msg);
    if (buttonLabel) buttonLabel->SetText(btnMsg);
}

// Does nothing in a scene without a ModalPanel. The yes handler captures nothing and asks for
// Instance() when pressed, so it does not hold on to this object.
void GlobalSettings::ButtonExit() {
    ModalPanel* panel = ModalPanel::Instance();
    if (!panel) return;
    Localization& loc = Localization::Instance();
    panel->Show(
        loc.GetTranslation("QuitGame"), loc.GetTranslation("Yes"), loc.GetTranslation("No"),
        [] {
            if (GlobalSettings* gs = GlobalSettings::Instance()) gs->ButtonYes();
        },
        nullptr, -1, -1.0f, -1, exitIcon);
}

void GlobalSettings::ButtonYes() {
    Log::Info("**** SALIO DE LA APLICACION ****");
    // Hands the sleep setting back before asking to quit.
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
    Application::Quit();
}
