// vexol-icons DIR: writes the desktop icons, DIR/hicolor/NxN/apps/ID.png at the usual sizes,
// from the game's own icon code. The build runs it; the install copies DIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "art/Icons.h"
#include "platform/ui/SpriteFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexol-icons DIR APP-ID\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string n = std::to_string(size);
        std::filesystem::path folder = dir / "hicolor" / (n + "x" + n) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string why;
        if (ec ||
            !vx::SavePng(*Icons::AppIcon(size), folder / (std::string(argv[2]) + ".png"), &why)) {
            std::fprintf(stderr, "vexol-icons: cannot write %s: %s\n", folder.c_str(),
                         ec ? ec.message().c_str() : why.c_str());
            return 1;
        }
    }
    return 0;
}
