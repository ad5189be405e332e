/*
 * Maps names to scene builders and carries out loads through the engine. A direct load builds and
 * activates in one step and cancels the waiting asynchronous ones. An asynchronous load sits in a
 * pending list that Pump visits at the end of a frame: one visit builds the scene, a later one
 * activates it once allowed. Registrations, pending loads and the load count share one static
 * State.
 */
#include "platform/core/SceneManager.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace vx {
namespace {

struct State {
    std::map<std::string, SceneManager::Builder> builders;
    std::function<SceneManager::Builder(const std::string&)> resolver;
    std::function<std::string(const std::string&)> explainer;
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
    };
    std::vector<Pending> pending;
    bool pumpQueued = false;
    int loads = 0;
};

// The first call also installs the reset hook, once. The hook drops pending loads and clears
// pumpQueued, since a flag left set would make QueuePump ignore later requests.
State& S() {
    static State s;
    static const bool hooked = [] {
        Engine::Get().AddHook(Phase::Reset, 0, [] {
            s.pending.clear();
            s.pumpQueued = false;
        });
        return true;
    }();
    (void)hooked;
    return s;
}

// A registered builder wins over the resolver; an empty result means the name is unknown to both.
SceneManager::Builder Lookup(const std::string& name) {
    auto it = S().builders.find(name);
    if (it != S().builders.end()) return it->second;
    if (S().resolver) return S().resolver(name);
    return {};
}

// Operations are marked failed and done before they are dropped, so a caller polling its handle
// stops waiting.
void CancelPending() {
    for (auto& p : S().pending) {
        p.op->failed = true;
        p.op->isDone = true;
    }
    S().pending.clear();
}

void Activate(std::unique_ptr<Scene> scene) {
    Engine::Get().ActivateScene(std::move(scene));
    ++S().loads;
}

void QueuePump();

// End of frame: build newly asked scenes, activate those allowed.
void Pump() {
    // Cleared first, so that the call at the end, or a load asked for during this pass, can queue
    // the next one.
    S().pumpQueued = false;
    auto& pending = S().pending;
    for (size_t i = 0; i < pending.size();) {
        auto& p = pending[i];
        if (!p.scene) {
            p.scene = Engine::Get().BuildDetached(p.op->sceneName, Lookup(p.op->sceneName));
            p.op->progress = 0.9f;
            // Moving on leaves activation to a later pass, which lets callers see progress at 0.9.
            ++i;
            continue;
        }
        if (p.op->allowSceneActivation) {
            // p refers into the vector, so the operation and scene are taken out before the erase.
            // The index then stays put because the next entry has slid into its place.
            auto op = p.op;
            auto scene = std::move(p.scene);
            pending.erase(pending.begin() + static_cast<long>(i));
            Activate(std::move(scene));
            op->progress = 1.0f;
            op->isDone = true;
            continue;
        }
        ++i;
    }
    // A scene held back by allowSceneActivation keeps its entry, so the pump goes on requeueing
    // itself until it is released or cancelled.
    if (!pending.empty()) QueuePump();
}

void QueuePump() {
    if (S().pumpQueued) return;
    S().pumpQueued = true;
    Engine::Get().RequestEndOfFrame(Pump);
}

}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) {
    S().builders[name] = std::move(builder);
}

// Also true for names that only the resolver knows, which RegisteredNames does not list.
bool SceneManager::IsRegistered(const std::string& name) {
    return static_cast<bool>(Lookup(name));
}

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> names;
    for (auto& [name, _] : S().builders) names.push_back(name);
    return names;
}

void SceneManager::SetResolver(std::function<Builder(const std::string&)> resolver) {
    S().resolver = std::move(resolver);
}

void SceneManager::SetExplainer(std::function<std::string(const std::string&)> explainer) {
    S().explainer = std::move(explainer);
}

std::string SceneManager::WhyNotLoadable(const std::string& name) {
    if (Lookup(name)) return "";
    std::string why = S().explainer ? S().explainer(name) : std::string();
    return why.empty() ? "no scene named \"" + name + "\"" : why;
}

bool SceneManager::LoadScene(const std::string& name) {
    Builder builder = Lookup(name);
    if (!builder) {
        Log::Error("LoadScene: no scene named '" + name + "' is registered");
        return false;
    }
    // The builder is captured now, so registering the name again before the frame ends does not
    // alter this load. Cancelling happens when the load runs and therefore also covers
    // asynchronous loads asked for later in the frame.
    auto load = [name, builder] {
        CancelPending();
        Activate(Engine::Get().BuildDetached(name, builder));
    };
    if (Engine::Get().InFrame()) {
        Engine::Get().RequestEndOfFrame(load);
    } else {
        load();
    }
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    // An unknown name still yields a handle, already failed and done, so callers need no null
    // test.
    if (!Lookup(name)) {
        Log::Error("LoadSceneAsync: no scene named '" + name + "' is registered");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    S().pending.push_back({op, nullptr});
    QueuePump();
    return op;
}

std::string SceneManager::ActiveSceneName() {
    return Engine::Get().ActiveScene().name();
}
Scene& SceneManager::ActiveScene() {
    return Engine::Get().ActiveScene();
}
int SceneManager::SceneLoadCount() {
    return S().loads;
}

}  // namespace vx
