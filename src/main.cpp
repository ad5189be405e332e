#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "level/Replay.h"
#include "level/ReplayPlayback.h"
#include "platform/app/Main.h"
#include "scenes/GameCommands.h"
#include "scenes/Scenes.h"
#include "shop/BallCatalogue.h"
#include "tools/AutoPlayCommandLine.h"
#include "tools/AutoPlayScenario.h"

int main(int argc, char** argv) {
    bool autoplay = false, dataDir = false, headless = false;
    const char* replayFile = nullptr;
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        autoplay |= std::string_view(argv[i]) == "--autoplay";
        dataDir |= std::string_view(argv[i]) == "--data-dir";
        headless |= std::string_view(argv[i]) == "--headless";
        if (std::string_view(argv[i]) == "--replay") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vexol: --replay needs a replay file\n");
                return 2;
            }
            replayFile = argv[i + 1];
        }
    }
    // In a window the replay is the first scene; the rest of the command line is the host's.
    auto watch = std::make_shared<Replay>();
    if (replayFile && !headless) {
        std::string why;
        if (!ReplayFile::Read(replayFile, *watch, &why)) {
            std::fprintf(stderr, "vexol: replay refused: %s\n", why.c_str());
            return 2;
        }
        for (auto it = args.begin() + 1; it != args.end(); ++it)
            if (std::string_view(*it) == "--replay") {
                args.erase(it, it + 2);
                break;
            }
    }
    // An automated run without --data-dir must not open the player's own saved data, not
    // even the empty store the command line opens before it hands over.
    const bool scratch = autoplay && !dataDir;
    if (scratch) ::setenv("VEXOL_DATA_HOME", AutoPlay::BeginScratch().c_str(), 1);

    // The ball catalogue is shipped data every save depends on: a bad one stops the game at
    // once with the file and line, rather than leaving the shop empty. The automated player
    // only plays levels and does without it.
    if (const BallCatalogueResult& balls = BallCatalogue::Shipped(); !autoplay && !balls.ok()) {
        std::fprintf(stderr, "vexol: ball catalogue refused: %s\n", balls.error.c_str());
        return 1;
    }

    AutoPlay::RegisterScenarioCommand();
    vx::GameSetup game;
    game.firstScene = FirstSceneName();
    game.registerScenes = RegisterScenes;
    if (replayFile && !headless) {
        game.firstScene = "WatchReplay";
        game.registerScenes = [watch] {
            RegisterScenes();
            ReplayPlayback::RegisterWatchScene("WatchReplay", watch);
        };
    }
    game.registerScenarioCommands = RegisterGameScenarioCommands;
    game.options = {{"--autoplay", "N|all",
                     "The automated player clears level N, or every shipped level; one line a "
                     "level; exit 0 when every level was cleared. Without --headless it plays in "
                     "the window at real speed, each level ending on its panel."},
                    {"--figures", "",
                     "With --autoplay: also print the measured ramp, a table a stage (route, "
                     "narrowest path, hazards passed, mechanisms used, difficulty)."},
                    {"--replay", "FILE",
                     "Play a replay file (levelNNN.vxr) in the window: pause, 0.5x/1x/2x, a scrub "
                     "bar. With --headless: re-simulate it and check it reaches the same end "
                     "(cleared, time, coins); exit 1 and print what differs if not, 2 if the "
                     "file is refused."}};
    game.customRun = [dataDir, headless](const std::vector<std::string>& rest) {
        const auto it = std::find(rest.begin(), rest.end(), "--replay");
        if (it == rest.end()) return AutoPlay::RunCommandLine(rest, dataDir, !headless);
        if (rest.size() != 2) {
            std::fprintf(stderr, "vexol: --headless --replay FILE takes no other options\n");
            return 2;
        }
        return ReplayPlayback::CheckFile(*(it + 1));
    };
    const int code = vx::RunMain(static_cast<int>(args.size()), args.data(), game);
    if (scratch) AutoPlay::EndScratch();
    return code;
}
