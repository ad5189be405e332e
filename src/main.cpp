#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/app/Main.h"
#include "scenes/GameCommands.h"
#include "scenes/Scenes.h"
#include "shop/BallCatalogue.h"
#include "tools/AutoPlayCommandLine.h"
#include "tools/AutoPlayScenario.h"

int main(int argc, char** argv) {
    bool autoplay = false, dataDir = false, headless = false;
    for (int i = 1; i < argc; ++i) {
        autoplay |= std::string_view(argv[i]) == "--autoplay";
        dataDir |= std::string_view(argv[i]) == "--data-dir";
        headless |= std::string_view(argv[i]) == "--headless";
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
    game.registerScenarioCommands = RegisterGameScenarioCommands;
    game.options = {{"--autoplay", "N|all",
                     "The automated player clears level N, or every shipped level; one line a "
                     "level; exit 0 when every level was cleared. Without --headless it plays in "
                     "the window at real speed, each level ending on its panel."},
                    {"--figures", "",
                     "With --autoplay: also print the measured ramp, a table a stage (route, "
                     "narrowest path, hazards passed, mechanisms used, difficulty)."}};
    game.customRun = [dataDir, headless](const std::vector<std::string>& args) {
        return AutoPlay::RunCommandLine(args, dataDir, !headless);
    };
    const int code = vx::RunMain(argc, argv, game);
    if (scratch) AutoPlay::EndScratch();
    return code;
}
