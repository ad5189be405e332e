#pragma once
// Small scene-flow components: the UI fade-in of a scene and the two back-key handlers.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

// Fades the first canvas group of its scene in: alpha 0 at start, then after waitTime
// seconds up to 1 over fadeTime seconds of game time, at the end of each frame.
class CanvasFadeIn : public vx::Component {
public:
    CanvasFadeIn();
    float fadeTime = 0.5f;
    float waitTime = 0.0f;
    vx::Ref<vx::CanvasGroup> canvasGroup;

    void Start() override;

private:
    vx::TimedSequence Fade();
    float elapsedTime = 0.0f;
};

// In a level: the back key returns to the level-select screen through the loader, with
// the time scale set back to 1 first (the game may be paused).
class BackToLevelSelectScene : public vx::Component {
public:
    BackToLevelSelectScene();
    void Update() override;
    void backToLevelMenu();
};

// The back key loads "StartMenu" directly.
class BackToMainMenu : public vx::Component {
public:
    void Update() override;
};
