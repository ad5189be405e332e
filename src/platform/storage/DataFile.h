#pragma once
// Small binary files of the game's own (replays): written whole and atomically, read with a
// size limit, packed with zlib and checked with a CRC-32. None of this throws.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::DataFile {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over
// `path` and flushes the folder, so a crash leaves the old file or the new one, never half
// of either. Creates the folder when missing. False with `why` set on failure.
bool WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                     std::string* why);

// Reads a whole file of at most maxBytes. False with `why` set when it is missing, not a
// regular file, larger than that, or cannot be read.
bool ReadLimited(const std::filesystem::path& path, size_t maxBytes, std::vector<uint8_t>& out,
                 std::string* why);

std::vector<uint8_t> Deflate(const uint8_t* data, size_t size);
// Unpacks a zlib stream that must give exactly `expectedSize` bytes (no more, no less, and
// no bytes after the stream's end). False on any fault.
bool Inflate(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace vx::DataFile
