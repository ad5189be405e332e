#pragma once
// Scenario commands that reach the game's own services:
//   loader-load SCENE                        change scenes through the scene loader
//   show-question TEXT YES NO ICON|ball:N    the question dialog (icon by name, or skin N)
//   show-message TEXT BUTTON [ICON]          a message box
//   show-ad interstitial|rewarded|video      load and show an advert as the game does
void RegisterGameScenarioCommands();
