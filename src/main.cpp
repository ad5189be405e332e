#include "platform/app/Main.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
    vx::GameSetup game;
    game.firstScene = FirstSceneName();
    game.registerScenes = RegisterScenes;
    return vx::RunMain(argc, argv, game);
}
