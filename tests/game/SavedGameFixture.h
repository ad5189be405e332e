#pragma once
// A test on the game's own scenes with a saved game of its own: a fresh engine, a data folder
// named after the test (parallel test processes never share one) holding the preference
// store and the best runs, English texts, and a host stepping 1/60 s frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

class SavedGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() /
              ("vexol-saved-game-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vx::Paths::SetUserDataDir(dir);
        vx::PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        vx::Localization::SetSystemLanguageOverride("en_US");
        vx::Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        vx::Engine::Get().Reset();
        vx::PreferenceStore::CloseInstance();
        vx::Localization::SetSystemLanguageOverride(std::nullopt);
        vx::Paths::SetUserDataDir("");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    vx::HeadlessHost host;
};
