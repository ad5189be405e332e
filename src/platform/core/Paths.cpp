#include "platform/core/Paths.h"

#include <cstdlib>

#ifndef VEXOL_SOURCE_DATA_DIR
#define VEXOL_SOURCE_DATA_DIR ""
#endif

namespace vx::Paths {
namespace {
std::filesystem::path& Override() {
    static std::filesystem::path dir;
    return dir;
}
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

std::filesystem::path DataDir() {
    if (const char* v = NonEmptyEnv("VEXOL_DATA_DIR_SHIPPED")) return v;
    std::error_code ec;
    // An installed game: bin/vexol finds share/vexol beside it, wherever the prefix is.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "vexol";
        if (std::filesystem::is_directory(installed / "levels", ec)) return installed;
    }
    // A build-tree run: the source tree's data/.
    std::filesystem::path source = VEXOL_SOURCE_DATA_DIR;
    if (!source.empty() && std::filesystem::is_directory(source, ec)) return source;
    return "data";
}

std::filesystem::path UserDataDir() {
    if (!Override().empty()) return Override();
    if (const char* v = NonEmptyEnv("VEXOL_DATA_HOME")) return v;
    if (const char* v = NonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(v) / "vexol";
    if (const char* v = NonEmptyEnv("HOME"))
        return std::filesystem::path(v) / ".local" / "share" / "vexol";
    return std::filesystem::path(".") / "vexol-data";
}

void SetUserDataDir(const std::filesystem::path& dir) {
    Override() = dir;
}

}  // namespace vx::Paths
