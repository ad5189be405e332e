/*
 * Connects the PLAY and QUIT operations and the back key to shared singletons, and keeps no state
 * of its own. Both the quit operation and the back key end in Quit, so there is one way out.
 */
#include "ui/PlainStartMenu.h"

#include "levelselect/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"
#include "ui/ModalPanel.h"

using namespace vx;

PlainStartMenu::PlainStartMenu() {
    ExposeOperation("Play", &PlainStartMenu::Play);
    ExposeOperation("Quit", &PlainStartMenu::Quit);
}

void PlainStartMenu::Update() {
    if (!Input::BackKeyDown()) return;
    GlobalSettings* gs = GlobalSettings::Instance();
    ModalPanel* panel = ModalPanel::Instance();
    // A missing singleton counts as showing no dialog, so the back key then goes on to Quit.
    const bool dialog = (gs && (gs->isShowingErrorMsg || gs->isShowingRateUsDialog)) ||
                        (panel && panel->isShowingModalPanel);
    if (!dialog) Quit();
}

void PlainStartMenu::Play() {
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(SceneManager::IsRegistered("LevelSelectMenu") ? "LevelSelectMenu"
                                                                        : "Level1");
}

void PlainStartMenu::Quit() {
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->ButtonExit();
}
