#pragma once
// A 2D picture for the UI and sprite renderers. Art is procedural: a sprite is made in
// code with its pixels (RGBA8, rows from the top) or stands for a named built-in shape.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, may be empty for built-in shapes
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace vx
