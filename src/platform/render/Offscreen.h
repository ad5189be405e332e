#pragma once
// Drawing without a window: the scene as it stands, rendered once into a picture of any
// size. Used by screenshots of headless runs (the scenario command, --headless
// --screenshot). With a window host running it draws into a framebuffer of the window's
// context; otherwise it opens a hidden window for a GL context: on an X server (Xvfb is
// enough), or without one through SDL's offscreen video driver where Mesa's EGL offers it.
#include <string>

#include "platform/render/Sprite.h"

namespace vx::Offscreen {

// The loaded scenes drawn at width x height; false with why.
bool Render(int width, int height, Sprite& out, std::string* error = nullptr);
// Closes the hidden window and its context, if one was opened.
void Shutdown();

}  // namespace vx::Offscreen
