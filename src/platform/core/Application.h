#pragma once
// What the game asks of the application and the screen it runs on.
#include <string>

#include "platform/core/Math.h"

namespace vx {

#ifndef VEXOL_VERSION
#error "VEXOL_VERSION is the project's version, given by the build"
#endif

struct Application {
    static inline std::string version = VEXOL_VERSION;  // "0.1.0"
    static inline std::string productName = "Vexol";
    static void Quit() { quitRequested_ = true; }
    static bool IsQuitRequested() { return quitRequested_; }
    static void ClearQuit() { quitRequested_ = false; }
    static inline int targetFrameRate = -1;

private:
    static inline bool quitRequested_ = false;
};

// Screen sleep settings, as the game sets them.
enum class SleepTimeout { NeverSleep = -1, SystemSetting = -2 };

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static inline float dpi = 160.0f;
    // The part of the screen free of notches and rounded corners, in pixels.
    static inline Rect safeArea{0, 0, 1080, 1920};
    static inline SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
    static void SetSize(int w, int h) {
        width = w;
        height = h;
        safeArea = Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
};

}  // namespace vx
