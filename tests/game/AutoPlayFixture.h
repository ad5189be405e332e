#pragma once
// A test that plays levels with the automated player: a fresh engine and a saved-data folder
// of its own (named after the test, so parallel test processes never share one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

class AutoPlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() /
              ("vexol-autoplay-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vx::PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        vx::Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        vx::Engine::Get().Reset();
        vx::PreferenceStore::CloseInstance();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    vx::HeadlessHost host;
};
