/*
 * Encodes a sprite as PNG bytes in memory and can write them to disk. EncodePng puts a filter byte
 * before each row, wraps the rows in a zlib stream and frames that as the IDAT chunk between IHDR
 * and IEND. Put32 and Chunk add the big-endian lengths and checksums the format requires. An empty
 * result means the sprite was unusable, which SavePng reports as a message.
 */
#include "platform/ui/SpriteFile.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace vx {
namespace {

// The table is built once, on first use. The inversions at both ends cancel between calls, so an
// earlier result can be passed as crc to continue over more data.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Sprite& s) {
    if (s.width <= 0 || s.height <= 0 || s.pixels.size() < size_t(s.width) * s.height * 4)
        return {};
    std::vector<uint8_t> raw;
    const size_t row = size_t(s.width) * 4;
    raw.reserve((row + 1) * s.height);
    for (int y = 0; y < s.height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), s.pixels.begin() + y * row, s.pixels.begin() + (y + 1) * row);
    }
    // zlib stream of stored blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || raw.empty();) {
        // A stored block has a 16-bit length, so it holds at most 65535 bytes. 100000 raw bytes
        // become blocks of 65535 and 34465, and only the second carries the final flag.
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // The length and then its complement go low byte first, unlike the integers written by
        // Put32.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    // Adler-32 over the uncompressed bytes, filter bytes included; zlib expects it after the last
    // block, with b in the high half.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(s.width));
    Put32(ihdr, static_cast<uint32_t>(s.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool SavePng(const Sprite& s, const std::filesystem::path& file, std::string* why) {
    std::vector<uint8_t> data = EncodePng(s);
    if (data.empty()) {
        if (why) *why = "the sprite has no pixels";
        return false;
    }
    // The code is not inspected: if the folder cannot be made, the file fails to open and that is
    // reported below.
    std::error_code ec;
    // A missing last folder is made; a path whose upper folders are missing is a mistake,
    // not a reason to make a tree wherever the text points.
    if (file.has_parent_path()) std::filesystem::create_directory(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A file that never opened also ends up here, since writing to it sets the stream's failure
    // state.
    if (!out) {
        if (why) *why = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace vx
