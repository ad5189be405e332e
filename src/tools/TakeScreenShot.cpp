/*
 * Names, writes and logs screenshots, started by a key check in LateUpdate or by a direct call to
 * the static Take. Take builds a name from the local clock and the scene, lets FreePath find an
 * unused path and then captures. The single instance only decides which component listens for the
 * key; Take does not need it.
 */
#include "tools/TakeScreenShot.h"

#include <cctype>
#include <ctime>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/ScreenCapture.h"

using namespace vx;

namespace {
// Letters, digits, "-" and "_" stay; a name of dots or slashes cannot reach another folder.
std::string Safe(const std::string& s) {
    std::string out;
    // The unsigned char matters: isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (unsigned char c : s) out += (std::isalnum(c) || c == '-' || c == '_') ? char(c) : '_';
    return out.empty() ? "_" : out;
}
}  // namespace

std::string TakeScreenShot::FileName(const std::string& product, const std::string& scene, int hour,
                                     int minute, int second) {
    return Safe(product) + "_" + Safe(scene) + "_" + std::to_string(hour) + "-" +
           std::to_string(minute) + "-" + std::to_string(second) + "-.png";
}

std::filesystem::path TakeScreenShot::FreePath(const std::filesystem::path& dir,
                                               const std::string& name) {
    std::error_code ec;
    std::filesystem::path p = dir / name;
    // Cutting four characters relies on a name that ends in ".png", as FileName's does.
    const std::string stem = name.substr(0, name.size() - 4);  // without ".png"
    // Counts up from 2 until a name is free. A failing check reports through ec and returns false,
    // which ends the loop.
    for (int n = 2; std::filesystem::exists(p, ec); ++n)
        p = dir / (stem + std::to_string(n) + ".png");
    return p;
}

std::filesystem::path TakeScreenShot::Take() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path dir = Paths::PicturesDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file =
        FreePath(dir, FileName(Application::productName, SceneManager::ActiveSceneName(),
                               local.tm_hour, local.tm_min, local.tm_sec));
    std::string why;
    if (!ScreenCapture::CaptureScreenshot(file.string(), &why)) {
        Log::Warning("TakeScreenShot: " + why);
        return {};
    }
    Log::Info("screenshot: " + file.string());
    return file;
}

TakeScreenShot* TakeScreenShot::instance = nullptr;

void TakeScreenShot::Awake() {
    if (instance && instance != this) {
        // A later copy removes its whole object. Its OnDestroy then leaves instance alone, because
        // it never became the instance.
        Destroy(sceneObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(sceneObject());
}

void TakeScreenShot::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TakeScreenShot::LateUpdate() {
    if (Input::GetKeyDown(KeyCode::S)) Take();
}
