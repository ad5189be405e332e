#pragma once
// A list of listeners of a UI control's event (a click, a value change). Listeners added by
// scene code stay for the control's life; listeners added at run time can all be removed at
// once; both kinds run in the order they were added.
#include <functional>
#include <vector>

namespace vx {

template <class... Args>
class UIEvent {
public:
    using Fn = std::function<void(Args...)>;

    void AddSceneListener(Fn fn) { listeners_.push_back({std::move(fn), true}); }
    void AddListener(Fn fn) { listeners_.push_back({std::move(fn), false}); }
    // Removes the run-time listeners; scene listeners stay.
    void RemoveAllListeners() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.scene; });
    }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        // A listener may change the list (remove listeners, add new ones): run a copy.
        std::vector<Fn> fns;
        fns.reserve(listeners_.size());
        for (auto& l : listeners_) fns.push_back(l.fn);
        for (auto& fn : fns)
            if (fn) fn(args...);
    }

private:
    struct Listener {
        Fn fn;
        bool scene;
    };
    std::vector<Listener> listeners_;
};

}  // namespace vx
