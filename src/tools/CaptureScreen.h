#pragma once
// Grabs the drawn screen into a half-size sprite when another component asks (a still
// background for a dialog). Set screenGrab; screenSprite holds the grab after this camera
// has drawn once more. The sprite is meant to be shown centred (its pivot is the middle).
// Without a request the camera's drawing is untouched.
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

class CaptureScreen : public vx::Component {
public:
    static constexpr int DOWN_SAMPLING = 2;
    static CaptureScreen* instance;  // the latest one created

    bool screenGrab = false;
    vx::SpritePtr screenSprite;
    int resX = 0, resY = 0;

    void Awake() override;
    void OnDestroy() override;
    void OnPostRender() override;
};
