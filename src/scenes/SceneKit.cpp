/*
 * Adds the run-long objects and the dialog canvas to the scene being built, filling in their
 * templates and icons as it makes them. The three run-long adders first search by name and return
 * when the object is there, so a later scene may call them again without making a second one. The
 * dialog canvas has no such check: a new CanvasLoader is made at each call.
 */
#include "scenes/SceneKit.h"

#include "art/Icons.h"
#include "levelselect/CanvasLoader.h"
#include "levelselect/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "services/AdMobLoader.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "ui/DialogTemplates.h"
#include "ui/RateUsDialog.h"

using namespace vx;

namespace SceneKit {

void AddGlobalSettings() {
    // The search takes in switched-off objects, as a plain one might miss them and let a duplicate
    // through.
    if (SceneObject::FindIncludingInactive(ObjectNames::GlobalSettings)) return;
    auto* gs = SceneObject::Create(std::string(ObjectNames::GlobalSettings))
                   ->AddComponent<GlobalSettings>();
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
    if (SceneObject::FindIncludingInactive(ObjectNames::SceneLoader)) return;
    SceneObject::Create(std::string(ObjectNames::SceneLoader))
        ->AddComponent<SceneLoader>()
        ->ProgressSpinnerPrefab = DialogTemplates::ProgressSpinner();
}

void AddAdMobLoader() {
    if (SceneObject::FindIncludingInactive(ObjectNames::AdMobLoader)) return;
    SceneObject::Create(std::string(ObjectNames::AdMobLoader))->AddComponent<AdMobLoader>();
}

void AddDialogCanvas() {
    SceneObject::Create("CanvasLoader")->AddComponent<CanvasLoader>()->modalPanelCanvas =
        DialogTemplates::ModalPanelCanvas();
}

}  // namespace SceneKit
