#pragma once
// A scene as the game's builders make one: GlobalSettings (with its dialog template and
// icons), the scene loader and the dialog canvas, on a fresh store in a temporary folder,
// run frame by frame at 60 frames a second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/SceneKit.h"
#include "settings/GlobalSettings.h"

namespace testscene {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("vexol-scene-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        vx::PreferenceStore::OpenDefault(dir_ / "prefs.sqlite3");
        vx::Engine::Get().Reset();
        vx::Input::Reset();
        vx::Screen::SetSize(540, 960);
    }
    void TearDown() override {
        vx::Engine::Get().Reset();
        vx::Input::Reset();
        vx::Application::ClearQuit();
        vx::PreferenceStore::CloseInstance();
        std::filesystem::remove_all(dir_);
    }
    // The run-long objects and, when asked, the dialog canvas.
    static void BuildScene(bool dialogCanvas = true) {
        vx::BuildScope build;
        SceneKit::AddGlobalSettings();
        SceneKit::AddSceneLoader();
        if (dialogCanvas) SceneKit::AddDialogCanvas();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) vx::Engine::Get().Frame(1.0 / 60.0);
    }
    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    static void PressBack() {
        vx::Input::PressKey(vx::KeyCode::Escape);
        Frames(1);
    }
    static GlobalSettings& Settings() { return *GlobalSettings::Instance(); }
    static vx::SceneObject* Find(const std::string& name) {
        return vx::SceneObject::FindIncludingInactive(name);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace testscene
