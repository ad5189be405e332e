#pragma once
// A clickable UI control. Listeners added by scene code stay for the button's life;
// listeners added at run time can all be removed at once; both kinds run in the order
// they were added. A pointer click, or Enter / the gamepad's A while it is selected,
// clicks it.
#include <functional>

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace vx {

class Button : public Selectable {
public:
    UIEvent<> onClick;

    void AddSceneListener(std::function<void()> fn) { onClick.AddSceneListener(std::move(fn)); }
    void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }
    // Removes the run-time listeners; scene listeners stay.
    void RemoveAllListeners() { onClick.RemoveAllListeners(); }
    int ListenerCount() const { return onClick.ListenerCount(); }

    // What a click does: every listener in order, when interactable and active.
    bool Click();

    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | PointerEvents::Click | PointerEvents::Submit;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
};

}  // namespace vx
