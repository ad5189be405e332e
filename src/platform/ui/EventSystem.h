#pragma once
// Pointer and key events for the UI, run in the engine's input phase after the input module.
//
// Each frame the pointer (Input::mousePosition, the left button; touches arrive as the same
// pointer) is cast against every canvas: the topmost raycast-target graphic under it wins
// (canvases by sorting order, then hierarchy order: later siblings are on top). A graphic
// under a full-screen raycast-target image, or under a CanvasGroup that blocks raycasts,
// gets nothing: the blocker takes the ray. Events bubble from the hit object up its parents
// to the first object with a component that takes that kind of event, and every such
// component there receives it:
//   press         OnPointerDown (else the click taker becomes the pressed object); the
//                 object taking drags gets OnInitializePotentialDrag
//   moving >= pixelDragThreshold while held: OnBeginDrag, then OnDrag each move; the pressed
//                 object, when it is not the dragged one, gets OnPointerUp and loses its click
//   release       OnPointerUp, OnPointerClick when released over the pressed object, OnEndDrag
//   hover         OnPointerEnter / OnPointerExit along the hierarchy
//   wheel         OnScroll
// Components take events by returning true from HandlesPointer(); UI components also derive
// from UIEventHandler to say which kinds. Pressing a control selects (focuses) it; Enter or
// the gamepad's A then submits the selected control (a button clicks).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vx {

class Canvas;
class Component;
class Graphic;
class SceneObject;

struct PointerEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    InputButton button = InputButton::Left;
    Vector2 position{0, 0};       // screen pixels, origin lower left
    Vector2 delta{0, 0};          // since the last frame
    Vector2 pressPosition{0, 0};  // where the press happened
    Vector2 scrollDelta{0, 0};
    SceneObject* pointerCurrentRaycast = nullptr;  // the graphic's object under the pointer
    SceneObject* pointerEnter = nullptr;
    SceneObject* pointerPress = nullptr;
    SceneObject* pointerDrag = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    double clickTime = 0;  // real time of the last click
    bool used = false;
    void Use() { used = true; }
};

namespace PointerEvents {
constexpr uint32_t Down = 1u << 0, Up = 1u << 1, Click = 1u << 2, Enter = 1u << 3, Exit = 1u << 4,
                   InitializePotentialDrag = 1u << 5, BeginDrag = 1u << 6, Drag = 1u << 7,
                   EndDrag = 1u << 8, Scroll = 1u << 9, Submit = 1u << 10, Select = 1u << 11,
                   Deselect = 1u << 12;
constexpr uint32_t Pointer = Down | Up | Click | Enter | Exit;
constexpr uint32_t Dragging = InitializePotentialDrag | BeginDrag | Drag | EndDrag;
// What a component that only says HandlesPointer() takes.
constexpr uint32_t Core = Pointer | BeginDrag | Drag | EndDrag;
}  // namespace PointerEvents

// Mixed into UI components next to Component: which event kinds they take, and the
// events the core hooks lack.
class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;
    virtual uint32_t HandledEvents() const = 0;
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSubmit() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

struct RaycastResult {
    SceneObject* object = nullptr;  // the hit graphic's object
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    explicit operator bool() const { return object != nullptr; }
};

class EventSystem {
public:
    // Registers the input-phase, render-phase (layout) and reset hooks once.
    static void EnsureHooks();
    // One frame of UI input (the input-phase hook calls it).
    static void Process();
    // Forgets presses, hovers, drags and the selection (engine reset).
    static void ResetState();

    static RaycastResult Raycast(Vector2 screenPoint);
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);  // topmost first
    // The first object from `from` up its parents with a component taking `kind`.
    static SceneObject* GetEventHandler(SceneObject* from, uint32_t kind);
    static bool Handles(const Component* c, uint32_t kind);

    static SceneObject* currentSelectedGameObject();
    static void SetSelectedGameObject(SceneObject* object);
    // The pointer is over a raycast target of a canvas (as of the last frame).
    static bool IsPointerOverGameObject();

    // The last object whose OnPointerClick handlers ran, and how many clicks were delivered.
    static SceneObject* lastClicked();
    static uint64_t clicksDelivered();

    static inline float pixelDragThreshold = 10.0f;
    static inline bool enabled = true;
};

// A real click for tools (the scenario runner's `click`): where it lands on the object and
// whether it would reach it. Fails, with why, when the object is inactive, on no active
// canvas, not interactable (itself or a CanvasGroup above it), takes no clicks, or is covered
// by another raycast target at its centre.
struct ClickPlan {
    bool ok = false;
    Vector2 point{0, 0};
    SceneObject* handler = nullptr;  // what will receive OnPointerClick
    std::string why;
};
ClickPlan PlanClick(SceneObject* object);
// Interactable as a control: active, and its Selectable (if any) interactable.
bool IsInteractableObject(const SceneObject* object);

}  // namespace vx
