#pragma once
// Scenes by name. A builder makes a scene's objects from code or data.
//
// LoadScene replaces the active scene at the end of the current frame (at once when
// called between frames), so the caller is never destroyed under its own feet.
// LoadSceneAsync builds the scene in the background at the end of the frame; its
// progress then holds at 0.9 until allowSceneActivation, and it activates at the end of
// a later frame. Loading a name that is not registered logs an error and changes nothing.
// An engine reset forgets loads still pending (registrations stay).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace vx {

struct AsyncOperation {
    std::string sceneName;
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;  // the name was not registered, or a direct load replaced it
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> RegisteredNames();
    // A resolver for names not registered one by one (e.g. "Level" + n from files).
    // Returns an empty builder for names it does not know.
    static void SetResolver(std::function<Builder(const std::string&)> resolver);

    // Why a name cannot be loaded, for the final error of a failed launch or script line:
    // the explainer's reason when it gives one (a refused level file names its file, line and
    // fault), else that no scene has that name. Empty when the name loads.
    static void SetExplainer(std::function<std::string(const std::string&)> explainer);
    static std::string WhyNotLoadable(const std::string& name);

    static bool LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::string ActiveSceneName();
    static Scene& ActiveScene();
    static int SceneLoadCount();  // loads completed in this run
};

}  // namespace vx
