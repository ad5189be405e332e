/*
 * Holds the one provider, made on first use, and a queue of callbacks that a hook in the input
 * phase empties each frame and a reset clears.
 */
#include "platform/gameservices/GameServices.h"

#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/gameservices/LocalGameServices.h"

namespace vx {
namespace {

std::unique_ptr<GameServices>& Provider() {
    static std::unique_ptr<GameServices> provider;
    return provider;
}

struct MainThreadQueue {
    std::vector<std::function<void()>> pending;
    bool hooked = false;
};

MainThreadQueue& Queue() {
    static MainThreadQueue q;
    return q;
}

void Deliver() {
    // A callback may post again; that one waits for the next frame.
    std::vector<std::function<void()>> now;
    // Swapping empties the shared queue before the first callback runs, so a callback that posts
    // cannot grow the vector being walked.
    now.swap(Queue().pending);
    for (auto& fn : now) fn();
}

}  // namespace

GameServices& GameServices::Instance() {
    if (!Provider()) Provider() = std::make_unique<LocalGameServices>();
    return *Provider();
}

void GameServices::SetInstance(std::unique_ptr<GameServices> provider) {
    Provider() = std::move(provider);
}

void PostToMainThread(std::function<void()> fn) {
    MainThreadQueue& q = Queue();
    if (!q.hooked) {
        q.hooked = true;
        Engine::Get().AddHook(Phase::Input, 100, Deliver);
        // Callbacks left from before a reset could refer to things that are gone.
        Engine::Get().AddHook(Phase::Reset, 0, [] { Queue().pending.clear(); });
    }
    q.pending.push_back(std::move(fn));
}

}  // namespace vx
