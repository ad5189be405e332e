#pragma once
// A drop-down list: a caption showing the chosen option and, when clicked (or submitted),
// a list of every option that opens under it over the rest of the screen. Choosing an entry
// sets value and runs onValueChanged; a click outside the list closes it. The list is built
// from listStyle while open, as "Dropdown List" under the control with an entry object
// "Item N: TEXT" per option, and a "Blocker" under the control that covers the screen.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Skin.h"
#include "platform/ui/UIEvent.h"

namespace vx {

class Image;
class Text;

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        SpritePtr image;
    };
    struct ListStyle {
        NineSlice background;  // empty: Skin::Panel()
        Color backgroundColor = Color::FromBytes(250, 250, 252);
        Color itemColor = Color(1, 1, 1, 0);
        Color selectedItemColor = Color::FromBytes(214, 228, 255);
        Color textColor = Color::FromBytes(40, 44, 60);
        float fontSize = 0;    // 0: the caption's size
        float itemHeight = 0;  // 0: the control's height
        int maxVisibleItems = 6;
        float padding = 10;
        SpritePtr checkmark;  // beside the chosen item; empty: Skin::Tick()
    };

    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    ListStyle listStyle;
    UIEvent<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; runs onValueChanged when it changes. No options: nothing.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    SceneObject* list() const { return list_.get(); }

    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | PointerEvents::Click | PointerEvents::Submit;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by an entry of the open list.
    void ChooseItem(int index);

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
};

// An entry of an open drop-down list.
class DropdownItem : public Selectable {
public:
    Ref<Dropdown> dropdown;
    int index = 0;
    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | PointerEvents::Click | PointerEvents::Submit;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;
};

}  // namespace vx
