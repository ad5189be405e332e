#pragma once
// Makes the scene's dialog canvas: a copy of modalPanelCanvas named "ModalPanelCanvas",
// drawn as a screen-space overlay on top of the scene. The loader's spinner, the message
// boxes and the other dialogs look the canvas up by that name.
#include "platform/core/Component.h"
#include "platform/core/Template.h"

class CanvasLoader : public vx::Component {
public:
    vx::Template modalPanelCanvas;
    void Awake() override;
    // When nothing can be saved this run, the first scene with a dialog canvas says so.
    void Start() override;
};
