#include "platform/ui/Button.h"

#include <algorithm>

namespace vx {

void Button::RemoveAllListeners() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const Listener& l) { return !l.scene; }),
                     listeners_.end());
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A listener may change the list (remove listeners, add new ones): run a copy.
    std::vector<std::function<void()>> fns;
    for (auto& l : listeners_) fns.push_back(l.fn);
    for (auto& fn : fns) fn();
    return true;
}

}  // namespace vx
