#pragma once
// Role bits of the UI's component kinds (Component::roles), so that canvas updates and
// layout find a kind of component on an object without a type test.
#include "platform/core/SceneObject.h"

namespace vx {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask2D;

namespace ui {

template <class T>
constexpr unsigned kRole = 0;
template <>
inline constexpr unsigned kRole<Graphic> = 1u << 0;
template <>
inline constexpr unsigned kRole<LayoutGroup> = 1u << 1;
template <>
inline constexpr unsigned kRole<LayoutElement> = 1u << 2;
template <>
inline constexpr unsigned kRole<ContentSizeFitter> = 1u << 3;
template <>
inline constexpr unsigned kRole<Canvas> = 1u << 4;
template <>
inline constexpr unsigned kRole<CanvasGroup> = 1u << 5;
template <>
inline constexpr unsigned kRole<RectMask2D> = 1u << 6;

// The first enabled component of kind T on the object, or null.
template <class T>
T* EnabledOn(const SceneObject* o) {
    static_assert(kRole<T> != 0, "a UI kind without a role bit");
    for (auto& c : o->components())
        if ((c->roles() & kRole<T>)&&c->enabled() && !c->IsDestroying())
            return static_cast<T*>(c.get());
    return nullptr;
}

// The component as a T when it is one, else null.
template <class T>
T* As(Component* c) {
    return (c->roles() & kRole<T>) ? static_cast<T*>(c) : nullptr;
}

}  // namespace ui
}  // namespace vx
