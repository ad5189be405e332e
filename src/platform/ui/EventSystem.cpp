/*
 * Turns the state of the mouse, and a submit key, into calls on UI components, once per frame.
 * Process casts the pointer against the canvases, fills one PointerEventData and passes it through
 * Hover, Press, Drag and Release in that order; they share the single State that lives between
 * frames. GetEventHandler picks the receiving object by walking up the parents, and Execute runs
 * the handlers on it. PlanClick uses the same ray and the same lookup without sending anything, so
 * a tool can learn beforehand whether a click would arrive. The per-frame work starts once
 * EnsureHooks has registered it.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace vx {
namespace {

struct State {
    Vector2 lastPos{0, 0};
    bool havePos = false;
    Ref<SceneObject> press, rawPress, drag, selected, lastClicked;
    std::vector<Ref<SceneObject>> hovered;  // the hovered object and its parents
    bool dragging = false;
    bool eligibleForClick = false;
    Vector2 pressPos{0, 0};
    double clickTime = -1;
    int clickCount = 0;
    uint64_t clicks = 0;
    bool overUI = false;
    // Stays set from the first pointer activity until ResetState, so a run without a pointer casts
    // no rays.
    bool pointerUsed = false;
};

State& S() {
    static State s;
    return s;
}

// Calls every component of target that takes `kind`; true when any did.
bool Execute(SceneObject* target, uint32_t kind, PointerEventData& e) {
    if (!target || !target->activeInHierarchy()) return false;
    // The takers are collected first, because a handler may add or remove components while it
    // runs. Each is then held as a Ref and checked again before its call, since an earlier handler
    // may have destroyed or disabled it.
    std::vector<Component*> takers;
    for (auto& c : target->components())
        if (EventSystem::Handles(c.get(), kind)) takers.push_back(c.get());
    std::vector<Ref<Component>> refs(takers.begin(), takers.end());
    for (auto& ref : refs) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<UIEventHandler*>(c);
        switch (kind) {
            case PointerEvents::Down:
                c->OnPointerDown(e);
                break;
            case PointerEvents::Up:
                c->OnPointerUp(e);
                break;
            case PointerEvents::Click:
                c->OnPointerClick(e);
                break;
            case PointerEvents::Enter:
                c->OnPointerEnter(e);
                break;
            case PointerEvents::Exit:
                c->OnPointerExit(e);
                break;
            case PointerEvents::BeginDrag:
                c->OnBeginDrag(e);
                break;
            case PointerEvents::Drag:
                c->OnDrag(e);
                break;
            case PointerEvents::EndDrag:
                c->OnEndDrag(e);
                break;
            case PointerEvents::InitializePotentialDrag:
                if (h) h->OnInitializePotentialDrag(e);
                break;
            case PointerEvents::Scroll:
                if (h) h->OnScroll(e);
                break;
            case PointerEvents::Submit:
                if (h) h->OnSubmit();
                break;
            case PointerEvents::Select:
                if (h) h->OnSelect();
                break;
            case PointerEvents::Deselect:
                if (h) h->OnDeselect();
                break;
            default:
                break;
        }
    }
    return !takers.empty();
}

// Bubbles up from `from` to the first taker and runs it there; returns that object.
SceneObject* ExecuteHierarchy(SceneObject* from, uint32_t kind, PointerEventData& e) {
    SceneObject* h = EventSystem::GetEventHandler(from, kind);
    if (h) Execute(h, kind, e);
    return h;
}

PointerEventData Data(const State& s, Vector2 pos, const RaycastResult& hit) {
    PointerEventData e;
    e.position = pos;
    e.delta = s.havePos ? pos - s.lastPos : Vector2(0, 0);
    e.pressPosition = s.pressPos;
    e.pointerCurrentRaycast = hit.object;
    // Hover has not run yet for this frame, so this is the object hovered before.
    e.pointerEnter = s.hovered.empty() ? nullptr : s.hovered.front().get();
    e.pointerPress = s.press.get();
    e.pointerDrag = s.drag.get();
    e.dragging = s.dragging;
    e.eligibleForClick = s.eligibleForClick;
    e.clickCount = s.clickCount;
    e.clickTime = s.clickTime;
    return e;
}

// Compares the old and new parent chains so that only the difference gets events. Moving from one
// button to its sibling under the same panel gives Exit on the first and Enter on the second, and
// the panel hears nothing. A null target leaves everything.
void Hover(State& s, SceneObject* target, PointerEventData& e) {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = target; o; o = o->parent()) chain.push_back(o);
    std::vector<SceneObject*> old;
    for (auto& r : s.hovered)
        if (r) old.push_back(r.get());
    if (old == chain) return;
    auto inChain = [](const std::vector<SceneObject*>& list, SceneObject* o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    for (SceneObject* o : old)
        if (!inChain(chain, o)) Execute(o, PointerEvents::Exit, e);
    std::vector<SceneObject*> entering;
    for (SceneObject* o : chain)
        if (!inChain(old, o)) entering.push_back(o);
    s.hovered.assign(chain.begin(), chain.end());
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        Execute(*it, PointerEvents::Enter, e);
}

void Press(State& s, const RaycastResult& hit, PointerEventData& e) {
    s.eligibleForClick = true;
    s.dragging = false;
    s.pressPos = e.position;
    e.pressPosition = e.position;
    e.eligibleForClick = true;
    e.dragging = false;

    // A press on something that takes no Select, or on empty space, gives null here and so clears
    // the selection.
    SceneObject* selectTaker = EventSystem::GetEventHandler(hit.object, PointerEvents::Select);
    if (selectTaker != EventSystem::currentSelectedGameObject())
        EventSystem::SetSelectedGameObject(selectTaker);

    SceneObject* pressed = ExecuteHierarchy(hit.object, PointerEvents::Down, e);
    // Release compares the pressed object with the click taker, so a component that takes clicks
    // but not Down must be recorded here or it would never be clicked.
    if (!pressed) pressed = EventSystem::GetEventHandler(hit.object, PointerEvents::Click);
    double now = Time::unscaledTime;
    if (pressed && pressed == s.press.get() && now - s.clickTime < 0.3) {
        ++s.clickCount;
    } else {
        s.clickCount = 1;
    }
    s.clickTime = now;
    s.press = pressed;
    s.rawPress = hit.object;
    // This may be another object than the pressed one, such as a scroll area around a button. It
    // is only a candidate until the pointer has moved far enough.
    s.drag = EventSystem::GetEventHandler(hit.object, PointerEvents::Drag);
    e.pointerPress = pressed;
    e.pointerDrag = s.drag.get();
    e.clickCount = s.clickCount;
    if (s.drag) Execute(s.drag.get(), PointerEvents::InitializePotentialDrag, e);
}

void Drag(State& s, PointerEventData& e, bool moved) {
    if (!s.drag || !moved) return;
    // Distance is measured from the press point, not per frame. With a threshold of 10, moving
    // from (100, 100) to (106, 106) is about 8.5 and does nothing; reaching (108, 107) is about
    // 10.6 and starts the drag, and Drag follows BeginDrag in the same frame.
    if (!s.dragging && glm::length(e.position - s.pressPos) >= EventSystem::pixelDragThreshold) {
        Execute(s.drag.get(), PointerEvents::BeginDrag, e);
        s.dragging = true;
        e.dragging = true;
    }
    if (!s.dragging) return;
    // The dragged object takes the gesture over. Clearing press makes this happen once and keeps
    // Release from sending a second Up. When one object is both pressed and dragged, it keeps its
    // click.
    if (s.press && s.press.get() != s.drag.get()) {
        Execute(s.press.get(), PointerEvents::Up, e);
        s.eligibleForClick = false;
        s.press.reset();
        s.rawPress.reset();
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
    }
    Execute(s.drag.get(), PointerEvents::Drag, e);
}

void Release(State& s, const RaycastResult& hit, PointerEventData& e) {
    SceneObject* pressed = s.press.get();
    if (pressed) Execute(pressed, PointerEvents::Up, e);
    SceneObject* clickTaker = EventSystem::GetEventHandler(hit.object, PointerEvents::Click);
    // The pointer may have moved since the press, so the click counts only if the object under it
    // now resolves to the pressed one.
    if (pressed && pressed == clickTaker && s.eligibleForClick) {
        Execute(pressed, PointerEvents::Click, e);
        s.lastClicked = pressed;
        ++s.clicks;
    }
    // Pairs with BeginDrag: a drag candidate that never passed the threshold gets no EndDrag.
    if (s.drag && s.dragging) Execute(s.drag.get(), PointerEvents::EndDrag, e);
    s.press.reset();
    s.rawPress.reset();
    s.drag.reset();
    s.dragging = false;
    s.eligibleForClick = false;
}

}  // namespace

void EventSystem::EnsureHooks() {
    static const bool hooked = [] {
        Engine& e = Engine::Get();
        e.AddHook(Phase::Input, 10, [] { EventSystem::Process(); });
        // Layout before anything draws (renderers draw at order 0 and later).
        e.AddHook(Phase::Render, -50, [] { Canvas::UpdateCanvasesIfChanged(); });
        e.AddHook(Phase::Reset, 0, [] { EventSystem::ResetState(); });
        return true;
    }();
    (void)hooked;
}

void EventSystem::ResetState() {
    S() = State{};
}

// A UIEventHandler answers with its own mask; another component that says HandlesPointer gets
// Core. Core lacks Scroll, Submit, Select, Deselect and InitializePotentialDrag, so such a
// component is never found for a wheel or a selection.
bool EventSystem::Handles(const Component* c, uint32_t kind) {
    if (!c || c->IsDestroying() || !c->isActiveAndEnabled() || !c->HandlesPointer()) return false;
    if (auto* h = dynamic_cast<const UIEventHandler*>(c)) return (h->HandledEvents() & kind) != 0;
    return (PointerEvents::Core & kind) != 0;
}

SceneObject* EventSystem::GetEventHandler(SceneObject* from, uint32_t kind) {
    for (SceneObject* o = from; o; o = o->parent())
        for (auto& c : o->components())
            if (Handles(c.get(), kind)) return o;
    return nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) {
    std::vector<RaycastResult> hits;
    WalkGraphics([&](const GraphicVisit& v) {
        if (!v.graphic->raycastTarget || !v.blocksRaycasts) return;
        if (v.clipped && !v.clip.Contains(p)) return;
        Matrix4 m = v.matrix;
        // A graphic scaled to zero has no inverse matrix and no area to hit.
        if (std::fabs(glm::determinant(m)) < 1e-12f) return;
        // Bringing the point into the graphic's space lets a plain rectangle test work for scaled
        // and rotated graphics. With a scale of 2 and an offset of (100, 50), pixel (140, 90)
        // becomes (20, 20).
        Vector4 local = glm::inverse(m) * Vector4(p, 0, 1);
        if (!v.rect.Contains(Vector2(local.x, local.y))) return;
        hits.push_back({v.graphic->sceneObject(), v.graphic, v.canvas, v.sortingOrder});
    });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

RaycastResult EventSystem::Raycast(Vector2 p) {
    std::vector<RaycastResult> all = RaycastAll(p);
    return all.empty() ? RaycastResult{} : all.front();
}

SceneObject* EventSystem::currentSelectedGameObject() {
    return S().selected.get();
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    State& s = S();
    SceneObject* old = s.selected.get();
    if (old == object) return;
    PointerEventData e;
    // Set before the handlers run, so they see the new selection, and a call from one of them for
    // the same object returns at once.
    s.selected = object;
    if (old) Execute(old, PointerEvents::Deselect, e);
    if (object) Execute(object, PointerEvents::Select, e);
}

bool EventSystem::IsPointerOverGameObject() {
    return S().overUI;
}
SceneObject* EventSystem::lastClicked() {
    return S().lastClicked.get();
}
uint64_t EventSystem::clicksDelivered() {
    return S().clicks;
}

void EventSystem::Process() {
    if (!enabled) return;
    State& s = S();
    const Vector2 pos = Input::mousePosition();
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    const bool held = Input::GetMouseButton(0);
    const Vector2 scroll = Input::mouseScrollDelta();
    const bool moved = s.havePos ? pos != s.lastPos : pos != Vector2(0, 0);
    const bool wheel = scroll.x != 0 || scroll.y != 0;
    if (moved || down || up || held || wheel) s.pointerUsed = true;
    // Rays only once a pointer was used, and then each frame something happens at it or
    // something is hovered (the UI may move away under a still pointer).
    const bool active =
        moved || down || up || held || wheel || !s.hovered.empty() || s.press || s.drag;
    if (s.pointerUsed && active) {
        // Layout must be current, or the ray would test outdated rectangles.
        Canvas::ForceUpdateCanvases();
        RaycastResult hit = Raycast(pos);
        s.overUI = hit.object != nullptr;
        PointerEventData e = Data(s, pos, hit);
        Hover(s, hit.object, e);
        // Down and up can both arrive in one frame; this order still gives a full press and
        // release. Drag also runs on the release frame, so the last bit of movement counts.
        if (down) Press(s, hit, e);
        if (held || up) Drag(s, e, moved);
        if (up) Release(s, hit, e);
        if (wheel) {
            e.scrollDelta = scroll;
            ExecuteHierarchy(hit.object, PointerEvents::Scroll, e);
        }
    }
    // Updated even on frames without a ray, and only after Data has used the old value.
    s.lastPos = pos;
    s.havePos = true;

    // Independent of the pointer. Submit goes to the selected object alone and does not bubble to
    // its parents.
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickA)) {
        SceneObject* sel = s.selected.get();
        if (sel && sel->activeInHierarchy()) {
            PointerEventData e;
            Execute(sel, PointerEvents::Submit, e);
        }
    }
}

// ---------------------------------------------------------------- tools

bool IsInteractableObject(const SceneObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    // Checked apart from the Selectable, so an object without one is still refused under a group
    // that is not interactable.
    if (!GroupStateOf(object).interactable) return false;
    for (auto& c : object->components())
        if (auto* sel = dynamic_cast<Selectable*>(c.get()); sel && !c->IsDestroying())
            return sel->IsInteractable();
    return true;
}

namespace {
std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}
}  // namespace

// The first test that fails is returned in why, with ok left false. No event is sent.
ClickPlan PlanClick(SceneObject* object) {
    ClickPlan plan;
    if (!object) {
        plan.why = "no object";
        return plan;
    }
    const std::string name = Quote(object->name());
    if (!object->activeInHierarchy()) {
        plan.why = "object " + name + " is inactive";
        return plan;
    }
    RectTransform* rt = object->rectTransform();
    bool underCanvas = false;
    for (SceneObject* o = object; o && !underCanvas; o = o->parent())
        underCanvas = o->GetComponent<Canvas>() != nullptr;
    if (!rt || !underCanvas) {
        plan.why = "object " + name + " is not on a canvas";
        return plan;
    }
    Canvas::ForceUpdateCanvases();
    bool onLiveCanvas = false;
    for (Canvas* c : Canvas::AllActive())
        if (object->transform()->IsChildOf(c->sceneObject()->transform())) onLiveCanvas = true;
    if (!onLiveCanvas) {
        plan.why = "object " + name + " is not on an active canvas";
        return plan;
    }
    if (!IsInteractableObject(object)) {
        plan.why = "object " + name + " is not interactable";
        return plan;
    }
    // This may be a parent: for a label inside a button it is the button.
    SceneObject* handler = EventSystem::GetEventHandler(object, PointerEvents::Click);
    if (!handler) {
        plan.why = "object " + name + " takes no clicks";
        return plan;
    }
    Rect r = RectTransformUtility::ScreenRect(rt);
    plan.point = r.center();
    RaycastResult hit = EventSystem::Raycast(plan.point);
    char where[64];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f)", plan.point.x, plan.point.y);
    if (!hit.object) {
        plan.why = "nothing takes the pointer at the centre of " + name + where +
                   " (no raycast target there; off screen or clipped?)";
        return plan;
    }
    // Handlers are compared, not hit objects. A ray that strikes the button's own label still
    // resolves to the button and passes; an unrelated panel on top resolves to something else, or
    // to nothing, and counts as a cover.
    if (EventSystem::GetEventHandler(hit.object, PointerEvents::Click) != handler) {
        plan.why = "object " + name + " is covered by " + Quote(hit.object->name()) + where;
        return plan;
    }
    plan.handler = handler;
    plan.ok = true;
    return plan;
}

}  // namespace vx
