#include "levelselect/CanvasLoader.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

using namespace vx;

void CanvasLoader::Awake() {
    SceneObject* copy = Instantiate(modalPanelCanvas);
    if (!copy) return;
    copy->SetName("ModalPanelCanvas");
    // Over the scene's own canvases: the template's sort order is above theirs.
    if (auto* canvas = copy->GetComponent<Canvas>())
        canvas->renderMode = RenderMode::ScreenSpaceOverlay;
}
