/*
 * Flips a toggle and keeps its group consistent. Clicks and submits go through Press to Set, which
 * asks the group whether the change is allowed, stores it, switches the other toggles off, fades
 * the mark and then notifies. Toggles join their group on start, on enable and on change, and
 * repeated registration has no effect.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"

namespace vx {

void ToggleGroup::Register(Toggle* t) {
    for (auto& r : toggles_)
        if (r == t) return;
    toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
    // Iterates over a copy because the onValueChanged handlers run here may change toggles_.
    for (auto& r : std::vector<Ref<Toggle>>(toggles_))
        if (r && r.get() != on && r->isOn()) r->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    return AnyOtherOn(nullptr);
}

bool ToggleGroup::AnyOtherOn(const Toggle* except) const {
    for (auto& r : toggles_)
        if (r && r.get() != except && r->isOn()) return true;
    return false;
}

void Toggle::Start() {
    if (group) group->Register(this);
    ShowMark(true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group) group->Register(this);
    ShowMark(true);
}

void Toggle::Set(bool value, bool notify) {
    if (value == isOn_) return;
    if (group && group->isActiveAndEnabled()) {
        group->Register(this);
        // In a group that allows none off, the one that is on stays on.
        if (!value && !group->allowSwitchOff && !group->AnyOtherOn(this)) return;
    }
    // Stored before the group is told: each toggle being switched off calls AnyOtherOn, which must
    // find this one on or it would refuse.
    isOn_ = value;
    if (isOn_ && group) group->NotifyToggleOn(this);
    ShowMark(false);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowMark(bool instant) {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f);
}

void Toggle::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Press();
}

void Toggle::OnSubmit() {
    if (!IsInteractable()) return;
    FlashPressed();
    Press();
}

}  // namespace vx
