#pragma once
// Reading the drawn screen back: for screenshot files and for components that turn the
// screen into a sprite. In a window the pixels are those of the frame just drawn (call
// after the render phase: OnPostRender, end-of-frame steps); without a window the scene is
// drawn offscreen at the screen's size.
#include <string>

#include "platform/render/Sprite.h"

namespace vx::ScreenCapture {

// The screen, Screen::width x Screen::height, rows from the top; null when nothing can draw.
SpritePtr ReadScreen(std::string* error = nullptr);
// Saves the screen as a PNG file: in a window after the next drawing, otherwise at once.
// False with why when it fails at once; a later failure is logged.
bool CaptureScreenshot(const std::string& file, std::string* error = nullptr);
// Bilinear resize.
SpritePtr Resize(const Sprite& source, int width, int height);

}  // namespace vx::ScreenCapture
