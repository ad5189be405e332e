/*
 * Turns a request flag into a stored sprite: once the camera has drawn, the frame is read back and
 * shrunk to the size worked out in Awake.
 */
#include "tools/CaptureScreen.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/ScreenCapture.h"

using namespace vx;

CaptureScreen* CaptureScreen::instance = nullptr;

void CaptureScreen::Awake() {
    instance = this;
    resX = Screen::width / DOWN_SAMPLING;
    resY = Screen::height / DOWN_SAMPLING;
}

void CaptureScreen::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CaptureScreen::OnPostRender() {
    if (!screenGrab) return;
    std::string why;
    SpritePtr full = ScreenCapture::ReadScreen(&why);
    if (!full) {
        Log::Warning("CaptureScreen: " + why);
    } else {
        screenSprite = ScreenCapture::Resize(*full, resX, resY);
    }
    // Cleared after a failed read too, so one request makes one attempt.
    screenGrab = false;
}
