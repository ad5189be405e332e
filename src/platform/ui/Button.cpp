/*
 * Routes left-button clicks and submit events through Click(), which invokes onClick only while
 * IsInteractable() holds.
 */
#include "platform/ui/Button.h"

namespace vx {

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Click();
}

void Button::OnSubmit() {
    // Checked before FlashPressed(), so a button that ignores input does not flash either.
    if (!IsInteractable()) return;
    FlashPressed();
    Click();
}

}  // namespace vx
