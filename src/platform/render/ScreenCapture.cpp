/*
 * Turns the drawn picture into a sprite or a PNG file, by one of two paths chosen at each call.
 * While the renderer draws every frame itself, pixels are read back from the framebuffer;
 * otherwise Offscreen draws the scene into a new sprite. A screenshot follows the same split, but
 * the first path puts the work off until the next drawing. Resize works on sprites alone.
 */
#include "platform/render/ScreenCapture.h"

#include <cmath>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"

namespace vx::ScreenCapture {

SpritePtr ReadScreen(std::string* error) {
    if (Renderer::IsAutoRendering()) return Renderer::ReadPixels();
    auto out = std::make_shared<Sprite>();
    if (!Offscreen::Render(Screen::width, Screen::height, *out, error)) return nullptr;
    out->name = "Screen";
    return out;
}

bool CaptureScreenshot(const std::string& file, std::string* error) {
    if (Renderer::IsAutoRendering()) {
        // Runs after this function has returned, so the path is captured by value and a failure
        // goes to the log, not to the caller's error pointer.
        Renderer::AfterNextRender([file] {
            std::string why;
            if (!Png::Write(file, *Renderer::ReadPixels(), &why)) Log::Error("screenshot: " + why);
        });
        return true;
    }
    SpritePtr screen = ReadScreen(error);
    if (!screen) return false;
    return Png::Write(file, *screen, error);
}

SpritePtr Resize(const Sprite& src, int width, int height) {
    auto out = std::make_shared<Sprite>();
    out->name = src.name;
    // An empty size on either side gives a sprite with just the name set, and keeps the scale
    // divisions below from dividing by zero.
    if (width <= 0 || height <= 0 || src.width <= 0 || src.height <= 0) return out;
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height * 4);
    const float sx = static_cast<float>(src.width) / width,
                sy = static_cast<float>(src.height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres to pixel centres: shrinking 4 rows to 2 gives 0.5 and 2.5, so each
        // output row averages two source rows. The clamp to 0 keeps the first rows from reading
        // above the image.
        float fy = std::max(0.0f, (y + 0.5f) * sy - 0.5f);
        int y0 = std::min(static_cast<int>(fy), src.height - 1),
            y1 = std::min(y0 + 1, src.height - 1);
        float ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
            int x0 = std::min(static_cast<int>(fx), src.width - 1),
                x1 = std::min(x0 + 1, src.width - 1);
            float tx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<float>(
                        src.pixels[(static_cast<size_t>(py) * src.width + px) * 4 + c]);
                };
                float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
                float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
                out->pixels[(static_cast<size_t>(y) * width + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

}  // namespace vx::ScreenCapture
