#pragma once
// PNG files of sprites for UI tools and tests (icon sheets, UI screenshots). The encoder is
// small and dependency-free: 8-bit RGBA, stored (uncompressed) deflate blocks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace vx {

std::vector<uint8_t> EncodePng(const Sprite& sprite);
// False with why when the sprite has no pixels or the file cannot be written.
bool SavePng(const Sprite& sprite, const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace vx
