#pragma once
// A clickable UI control. Listeners added by scene code stay for the button's life;
// listeners added at run time can all be removed at once; both kinds run in the order
// they were added.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {

class Button : public Component {
public:
    struct ColorBlock {
        Color normalColor = Color::White();
        Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
        Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
        Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    };

    bool interactable = true;
    ColorBlock colors;

    void AddSceneListener(std::function<void()> fn) { listeners_.push_back({std::move(fn), true}); }
    void AddListener(std::function<void()> fn) { listeners_.push_back({std::move(fn), false}); }
    // Removes the run-time listeners; scene listeners stay.
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // What a click does: every listener in order, when interactable and active.
    bool Click();

private:
    struct Listener {
        std::function<void()> fn;
        bool scene;
    };
    std::vector<Listener> listeners_;
};

}  // namespace vx
