// Erasing all progress from the start menu.
#include "audio/MusicManager.h"
#include "level/Replay.h"
#include "levelselect/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/GlobalSettings.h"

void GlobalSettings::DeleteAllSavedData() {
    vx::Log::Info("ALL DATA DELETED");
    // The reloaded scene makes a fresh music player, as on a first start.
    if (MusicManager* mm = MusicManager::Instance()) vx::Destroy(mm->sceneObject());
    vx::PreferenceStore::Instance().DeleteAll();
    // The best runs go with the records they set.
    ReplayFile::ForgetBestRuns();
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(vx::SceneManager::ActiveSceneName());
    else
        vx::SceneManager::LoadScene(vx::SceneManager::ActiveSceneName());
    // At once: the defaults are written and read back before the scene comes back.
    Reset();
}
