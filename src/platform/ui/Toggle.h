#pragma once
// An on/off control. A click (or a submit) flips it; every change of isOn, from a click or
// from code, runs onValueChanged with the new value. The mark graphic shows while on.
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace vx {

class Toggle;

// Keeps at most one toggle of a set on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    bool AnyOtherOn(const Toggle* except) const;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable {
public:
    // The mark shown while on (its tint alpha goes to 1 or 0).
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    UIEvent<bool> onValueChanged;
    // A click or submit on the toggle (before the value changes), for click sounds.
    UIEvent<> onClick;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    void Start() override;
    void OnEnable() override;
    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | PointerEvents::Click | PointerEvents::Submit;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;

private:
    void Set(bool value, bool notify);
    void Press();
    void ShowMark(bool instant);
    bool isOn_ = false;
};

}  // namespace vx
