#include "scenes/SceneKit.h"

#include "levelselect/CanvasLoader.h"
#include "levelselect/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "art/Icons.h"
#include "services/AdMobLoader.h"
#include "settings/GlobalSettings.h"
#include "ui/DialogTemplates.h"
#include "ui/RateUsDialog.h"

using namespace vx;

namespace SceneKit {

void AddGlobalSettings() {
    if (SceneObject::FindIncludingInactive("GlobalSettings")) return;
    auto* gs = SceneObject::Create("GlobalSettings")->AddComponent<GlobalSettings>();
    gs->panelErrorMsgPrefab = DialogTemplates::ErrorMsgBox();
    gs->rateUsPanelPrefab = RateUsPanelTemplate();
    gs->tvSetIcon = Icons::TvSet();
    gs->warningIcon = Icons::Warning();
    gs->noNetworkIcon = Icons::NoNetwork();
    gs->checkmarkIcon = Icons::Checkmark();
    gs->exitIcon = Icons::Exit();
    gs->coinIcon = Icons::Coin();
}

void AddSceneLoader() {
    if (SceneObject::FindIncludingInactive("SceneLoader")) return;
    SceneObject::Create("SceneLoader")->AddComponent<SceneLoader>()->ProgressSpinnerPrefab =
        DialogTemplates::ProgressSpinner();
}

void AddAdMobLoader() {
    if (SceneObject::FindIncludingInactive("AdMobLoader")) return;
    SceneObject::Create("AdMobLoader")->AddComponent<AdMobLoader>();
}

void AddDialogCanvas() {
    SceneObject::Create("CanvasLoader")->AddComponent<CanvasLoader>()->modalPanelCanvas =
        DialogTemplates::ModalPanelCanvas();
}

}  // namespace SceneKit
