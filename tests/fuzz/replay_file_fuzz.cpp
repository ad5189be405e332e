// Fuzz target: any bytes read as a replay give a replay or a refusal saying why, never a
// crash, a hang, a read out of bounds or an allocation beyond the reader's limits. Bytes
// that do not start like a replay file are also packed as a payload with a good header and
// checksum, so the mutations reach the payload reader and not only the header checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "level/Replay.h"
#include "platform/storage/DataFile.h"

namespace {

void Check(const std::vector<uint8_t>& bytes) {
    Replay r;
    std::string why;
    if (!ReplayFile::Decode(bytes, r, &why) && why.empty()) __builtin_trap();
    if (why.empty() && r.frameSeconds.size() != r.frameScales.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Check(bytes);
    if (size >= 4 && std::memcmp(data, "VXRP", 4) == 0) return 0;
    const std::vector<uint8_t> packed = vx::DataFile::Deflate(data, size);
    std::vector<uint8_t> file = {'V',
                                 'X',
                                 'R',
                                 'P',
                                 static_cast<uint8_t>(Replay::kFormatVersion & 0xff),
                                 static_cast<uint8_t>(Replay::kFormatVersion >> 8),
                                 0,
                                 0};
    const uint32_t fields[] = {static_cast<uint32_t>(size), static_cast<uint32_t>(packed.size()),
                               vx::DataFile::Crc32(data, size)};
    for (uint32_t v : fields)
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    file.insert(file.end(), packed.begin(), packed.end());
    Check(file);
    return 0;
}
