#pragma once
// Pieces every scene builder adds: the run-long objects (created only by the first scene
// that holds them; later copies remove themselves) and the dialog canvas.
namespace SceneKit {

// "GlobalSettings" with its message-box template and dialog icons.
void AddGlobalSettings();
// "SceneLoader" with its spinner template.
void AddSceneLoader();
// "AdMobLoader": starts the advert services and the shared banner.
void AddAdMobLoader();
// An object with CanvasLoader, which makes "ModalPanelCanvas" (and its ModalPanel).
void AddDialogCanvas();

}  // namespace SceneKit
