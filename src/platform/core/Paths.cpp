/*
 * Picks the folders for shipped data, saved data and pictures by trying candidates in order and
 * returning the first that fits. The only state is the user data override, which also affects
 * PicturesDir through its last fallback. Nothing is cached, so each call reads the environment and
 * disk afresh, and no folder is created.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <fstream>
#include <string>

#ifndef VEXOL_SOURCE_DATA_DIR
#define VEXOL_SOURCE_DATA_DIR ""
#endif

namespace vx::Paths {
namespace {
std::filesystem::path& Override() {
    static std::filesystem::path dir;
    return dir;
}
// An empty variable counts as unset, so it cannot produce an empty or root-relative path.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

std::filesystem::path DataDir() {
    // An explicit setting is returned without checking that the folder exists.
    if (const char* v = NonEmptyEnv("VEXOL_DATA_DIR_SHIPPED")) return v;
    std::error_code ec;
    // An installed game: bin/vexol finds share/vexol beside it, wherever the prefix is.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/game/bin/vexol this gives /opt/game/share/vexol. The levels folder must be
        // there too, so an unrelated share/vexol is not taken for the game's data.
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

namespace {
// XDG_PICTURES_DIR="$HOME/Pictures" from the user-dirs file, or empty.
std::filesystem::path PicturesFromUserDirs(const std::filesystem::path& home) {
    const char* config = NonEmptyEnv("XDG_CONFIG_HOME");
    std::ifstream in((config ? std::filesystem::path(config) : home / ".config") /
                     "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The key ends in a quote itself, so the size test demands a separate closing quote;
        // without it the length computed below would wrap around.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Skips "$HOME" and its slash, so "$HOME/Pictures" appends "Pictures". Keeping the slash
        // would make the right side absolute, and it would replace home altogether.
        if (value.rfind("$HOME", 0) == 0) return home / value.substr(value.size() > 5 ? 6 : 5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}
}  // namespace

std::filesystem::path PicturesDir() {
    std::error_code ec;
    // A variable naming a folder that does not exist is passed over, and the search goes on.
    if (const char* v = NonEmptyEnv("XDG_PICTURES_DIR"))
        if (std::filesystem::is_directory(v, ec)) return v;
    if (const char* h = NonEmptyEnv("HOME")) {
        const std::filesystem::path home(h);
        std::filesystem::path named = PicturesFromUserDirs(home);
        if (!named.empty() && std::filesystem::is_directory(named, ec)) return named;
        if (std::filesystem::is_directory(home / "Pictures", ec)) return home / "Pictures";
    }
    return UserDataDir();
}

void SetUserDataDir(const std::filesystem::path& dir) {
    Override() = dir;
}

}  // namespace vx::Paths
