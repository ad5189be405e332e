/*
 * Keeps one chosen index into a list of options and builds a pop-up list of entries only while it
 * is open. Show creates two children of the control, a click-catching blocker and the list above
 * it, and remembers both; the remembered list is itself the open or closed flag. An entry's click
 * or submit passes its index to ChooseItem, which goes through Set and then closes. Hide is the
 * shared way to close, also for outside clicks, disabling and destruction.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Skin.h"
#include "platform/ui/Text.h"

namespace vx {

// With three options, 7 becomes 2 and -1 becomes 0. An unchanged value returns before the event,
// and listeners run last, so they see the stored value and the refreshed caption.
void Dropdown::Set(int v, bool notify) {
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) return;
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
    options.clear();
    // The index returns to 0 without an event, so options added later start with the first one
    // chosen.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The options vector is public and can shrink without value_ following, so the index is
    // checked here and a stale one shows an empty caption.
    bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (Text* t = captionText.get()) t->SetText(has ? options[value_].text : std::string());
    if (Image* img = captionImage.get()) {
        img->sprite = has ? options[value_].image : nullptr;
        img->SetEnabled(img->sprite != nullptr);
    }
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnSubmit() {
    if (!IsInteractable()) return;
    FlashPressed();
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() {
    Hide();
}

void Dropdown::ChooseItem(int index) {
    // Listeners run while the list is still open. Picking the entry already chosen changes nothing
    // and runs no listener, but still closes the list.
    SetValue(index);
    Hide();
}

void Dropdown::Hide() {
    if (IsDestroying()) {  // the list and the blocker go with this object
        list_.reset();
        blocker_.reset();
        return;
    }
    // Gone from the screen and from pointer rays now, destroyed at the end of the frame.
    for (SceneObject* o : {list_.get(), blocker_.get()})
        if (o && !o->IsDestroying()) {
            o->SetActive(false);
            Destroy(o);
        }
    // Dropping the references makes IsExpanded false at once, so Show can build a new list in the
    // same frame while the old one waits for destruction.
    list_.reset();
    blocker_.reset();
}

void Dropdown::Show() {
    // A second list would overwrite the references to the first, and the clamp to 1..n below needs
    // at least one option.
    if (IsExpanded() || !isActiveAndEnabled() || options.empty()) return;
    Canvas* own = nullptr;
    for (SceneObject* o = sceneObject(); o && !own; o = o->parent())
        own = o->GetComponent<Canvas>();
    if (!own) return;
    RectTransform* self = sceneObject()->rectTransform();
    const float itemH =
        listStyle.itemHeight > 0 ? listStyle.itemHeight : std::max(40.0f, self->Size().y);
    const float fontSize = listStyle.fontSize > 0 ? listStyle.fontSize
                           : captionText          ? captionText->fontSize
                                                  : itemH * 0.45f;
    const NineSlice bg = listStyle.background.sprite ? listStyle.background : Skin::Panel();

    // A click anywhere outside the list closes it. The blocker is a child, so it never
    // outlives the control, and reaches far past any screen.
    SceneObject* blocker = SceneObject::CreateUI("Blocker", sceneObject());
    blocker->rectTransform()->Stretch(-100000, -100000, -100000, -100000);
    auto* bc = blocker->AddComponent<Canvas>();
    bc->overrideSorting = true;
    // One below the list's 30000: the blocker covers canvases with lower orders, yet the list
    // still gets its own clicks.
    bc->sortingOrder = 29999;
    blocker->AddComponent<Image>()->color = Color::Clear();
    auto* close = blocker->AddComponent<Button>();
    close->transition = SelectableTransition::None;
    // The listener holds a Ref and tests it, so it does not depend on the control still existing
    // when it runs.
    Ref<Dropdown> me(this);
    close->AddListener([me] {
        if (me) me->Hide();
    });
    blocker_ = blocker;

    const int n = static_cast<int>(options.size());
    const int shown = std::clamp(listStyle.maxVisibleItems, 1, n);
    const float pad = listStyle.padding;
    SceneObject* list = SceneObject::CreateUI("Dropdown List", sceneObject());
    RectTransform* lr = list->rectTransform();
    // Anchored to the control's bottom edge with its pivot at the top, the list hangs 6 units
    // below and takes the control's width. Six entries of 40 and a padding of 10 make it 260 high.
    lr->SetAnchors({0, 0}, {1, 0});
    lr->SetPivot({0.5f, 1});
    lr->SetAnchoredPosition({0, -6});
    lr->SetSizeDelta({0, shown * itemH + 2 * pad});
    auto* lc = list->AddComponent<Canvas>();
    lc->overrideSorting = true;
    lc->sortingOrder = 30000;
    // Shadow, then background, then the entries: children draw in order.
    SceneObject* shadow = SceneObject::CreateUI("Shadow", list);
    shadow->rectTransform()->Stretch(-18, -26, -18, -10);
    Image* shade = shadow->AddComponent<Image>();
    Skin::UsePanel(shade, Skin::PanelShadow());
    // The shadow reaches past the list's edges; without this, a click there would hit the list
    // instead of the blocker and leave it open.
    shade->raycastTarget = false;
    SceneObject* background = SceneObject::CreateUI("Background", list);
    background->rectTransform()->Stretch();
    Image* back = background->AddComponent<Image>();
    Skin::UsePanel(back, bg);
    back->color = listStyle.backgroundColor;

    SceneObject* viewport = SceneObject::CreateUI("Viewport", list);
    // Taking the full padding off top and bottom leaves exactly shown * itemH, 240 of the 260
    // above, so whole entries fit.
    viewport->rectTransform()->Stretch(pad * 0.5f, pad, pad * 0.5f, pad);
    viewport->AddComponent<RectMask2D>();
    SceneObject* content = SceneObject::CreateUI("Content", viewport);
    RectTransform* cr = content->rectTransform();
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetAnchoredPosition({0, 0});
    cr->SetSizeDelta({0, n * itemH});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->childForceExpandHeight = false;
    column->childControlHeight = false;
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = cr;
    scroll->viewport = viewport->rectTransform();
    scroll->movementType = ScrollRect::MovementType::Clamped;

    for (int i = 0; i < n; ++i) {
        SceneObject* item =
            SceneObject::CreateUI("Item " + std::to_string(i) + ": " + options[i].text, content);
        item->rectTransform()->SetSizeDelta({0, itemH});
        auto* img = item->AddComponent<Image>();
        Skin::UsePanel(img, bg, 2.0f);
        img->color = i == value_ ? listStyle.selectedItemColor : listStyle.itemColor;
        auto* entry = item->AddComponent<DropdownItem>();
        entry->dropdown = this;
        entry->index = i;
        entry->colors.normalColor = Color::White();
        entry->colors.highlightedColor = Color(0.93f, 0.95f, 1.0f, 1);
        SceneObject* label = SceneObject::CreateUI("Item Label", item);
        label->rectTransform()->Stretch(itemH * 0.85f, 0, 12, 0);
        auto* t = label->AddComponent<Text>();
        t->SetText(options[i].text);
        t->fontSize = fontSize;
        t->color = listStyle.textColor;
        t->alignment = TextAlignment::MiddleLeft;
        t->wrap = false;
        if (i == value_) {
            SceneObject* mark = SceneObject::CreateUI("Item Checkmark", item);
            RectTransform* mr = mark->rectTransform();
            mr->SetAnchors({0, 0.5f}, {0, 0.5f});
            mr->SetSizeDelta({itemH * 0.55f, itemH * 0.55f});
            mr->SetAnchoredPosition({itemH * 0.45f, 0});
            auto* mi = mark->AddComponent<Image>();
            mi->sprite = listStyle.checkmark ? listStyle.checkmark : Skin::Tick();
            mi->raycastTarget = false;
        }
    }
    // Show the chosen entry.
    float hidden = n * itemH - shown * itemH;
    // 1 is the top and 0 the bottom. With 10 entries of 40 and 6 shown, 160 is hidden: index 2
    // gives 1 - 80/160 = 0.5, putting it first in view, and index 7 clamps to 0, the end of the
    // list.
    if (hidden > 0)
        scroll->SetVerticalNormalizedPosition(1.0f -
                                              std::clamp(value_ * itemH / hidden, 0.0f, 1.0f));
    list_ = list;
    Canvas::ForceUpdateCanvases();
    // Applied again because the layout pass may have changed the sizes or the position the first
    // call worked with.
    if (hidden > 0)
        scroll->SetVerticalNormalizedPosition(1.0f -
                                              std::clamp(value_ * itemH / hidden, 0.0f, 1.0f));
}

void DropdownItem::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left && IsInteractable() && dropdown)
        dropdown->ChooseItem(index);
}

void DropdownItem::OnSubmit() {
    if (IsInteractable() && dropdown) dropdown->ChooseItem(index);
}

}  // namespace vx
