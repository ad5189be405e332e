// Fuzz target: any bytes given to the level-file parser give a level or a refusal with its
// place, never a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "level/LevelFile.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vx::Log::SetLevel(vx::LogLevel::Off), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LevelFileResult r = LevelFile::Parse(text, "fuzz.txt");
    if (!r.ok() && r.error.ToString().empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
