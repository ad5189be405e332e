#pragma once
// Templates of the dialogs: the dialog canvas with its question dialog, the message box,
// and the loader's spinner. Object names follow the fields they fill ("ModalPanelObject",
// "YesButton", ...), so scenarios find them.
#include "platform/core/Template.h"

namespace DialogTemplates {

// A canvas carrying ModalPanel and its hidden question panel; CanvasLoader copies it into
// each scene as "ModalPanelCanvas".
vx::Template ModalPanelCanvas();
// The message box of GlobalSettings::ShowErrorMsg: root "PanelErrorMsg" with ErrorMsgPanel.
vx::Template ErrorMsgBox();
// The scene loader's spinner: ProgressSpinner and an animator with the trigger "FadeOut".
vx::Template ProgressSpinner();

// Sort order of the dialog canvas: over every canvas of a scene.
inline constexpr int kDialogCanvasOrder = 1000;

}  // namespace DialogTemplates
