/*
 * Instantiates the dialog canvas in Awake, under the name that other code looks up, so it is in
 * place before Start shows the notice that progress is kept in memory only.
 */
#include "levelselect/CanvasLoader.h"

#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

void CanvasLoader::Awake() {
    SceneObject* copy = Instantiate(modalPanelCanvas);
    if (!copy) return;
    copy->SetName(std::string(ObjectNames::ModalPanelCanvas));
    // Over the scene's own canvases: the template's sort order is above theirs.
    if (auto* canvas = copy->GetComponent<Canvas>())
        canvas->renderMode = RenderMode::ScreenSpaceOverlay;
}

void CanvasLoader::Start() {
    static bool told = false;
    if (told || !PreferenceStore::Instance().InMemory()) return;
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    // Set only once the settings object is found, so a scene without one leaves the notice to a
    // later scene.
    told = true;
    Localization& loc = Localization::Instance();
    gs->ShowErrorMsg(loc.GetTranslation("ProgressNotSaved"), loc.GetTranslation("Ok"),
                     gs->warningIcon);
}
