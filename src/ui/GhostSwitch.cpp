/*
 * Ties a toggle to the shared ghost setting: Awake shows the current value, and each later change
 * is written to the settings object and the preference store.
 */
#include "ui/GhostSwitch.h"

#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Toggle.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;

void GhostSwitch::Awake() {
    ExposeOperation("Changed", &GhostSwitch::Changed);
    toggle = GetComponent<Toggle>();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!toggle || !gs) return;
    // Showing the saved state is not a change by the player.
    toggle->SetIsOnWithoutNotify(!gs->areGhostsEnabled);
    toggle->onValueChanged.AddSceneListener([this](bool) { Changed(); });
}

void GhostSwitch::Changed() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!toggle || !gs) return;
    // The toggle is inverted: on gives false and stores 0, off gives true and stores 1.
    gs->areGhostsEnabled = !toggle->isOn();
    PreferenceStore::Instance().SetInt(SavedKeys::Ghosts, gs->areGhostsEnabled ? 1 : 0);
}
