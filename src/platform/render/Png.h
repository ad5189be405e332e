#pragma once
// PNG files of sprites (screenshots, captured frames). Writes 8-bit RGB, or RGBA when any
// pixel is not opaque; reads 8-bit grey, grey-alpha, RGB and RGBA files without interlace.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace vx::Png {

std::vector<uint8_t> Encode(const Sprite& image);
// False with why when the folder cannot be written or the sprite has no pixels.
bool Write(const std::filesystem::path& file, const Sprite& image, std::string* error = nullptr);

bool Decode(const std::vector<uint8_t>& data, Sprite& out, std::string* error = nullptr);
bool Read(const std::filesystem::path& file, Sprite& out, std::string* error = nullptr);

}  // namespace vx::Png
