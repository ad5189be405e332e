#pragma once
// Registers every scene of the game with the scene manager.
void RegisterScenes();
// The name of the first scene of the game.
const char* FirstSceneName();
