#pragma once
// Base of the controls (buttons, toggles, drop-downs, sliders): interactable state, focus,
// and colour transitions of a target graphic between normal, highlighted (hovered),
// pressed, selected (focused) and disabled. The transition tints the graphic (see
// Graphic::tint), so game code may set the graphic's colour freely.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"

namespace vx {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color selectedColor = Color(0.96f, 0.96f, 0.96f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // real seconds
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint };

class Selectable : public Component, public UIEventHandler {
public:
    using ColorBlock = vx::ColorBlock;

    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by transitions; the object's own graphic when left empty.
    Ref<Graphic> targetGraphic;

    // Own flag, active and enabled, and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    // Focuses this control (Enter and the gamepad's A then submit it).
    void Select();
    bool IsSelected() const;
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return hovered_; }
    SelectionState currentSelectionState() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool HandlesPointer() const override { return true; }
    uint32_t HandledEvents() const override {
        return PointerEvents::Pointer | PointerEvents::Select | PointerEvents::Deselect;
    }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    // Applies the state's colour now (instant) or as a fade.
    void ApplyTransition(bool instant);
    // Shows the pressed colour for a moment (a submit from the keyboard).
    void FlashPressed();

private:
    Color TargetColor(SelectionState s) const;
    bool pressed_ = false;
    bool hovered_ = false;
    double flashUntil_ = -1;
    Color applied_{-1, -1, -1, -1};
};

}  // namespace vx
