#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace vx;

class Controls : public vx::test::UiTest {};

// isOn changes run onValueChanged once per change, from code or from a click; the silent
// setter runs nothing; the mark shows only while on.
TEST_F(Controls, ToggleReportsEachChange) {
    SceneObject* o = Box("SoundToggle", canvasObject, 540, 960, 200, 100);
    Picture(o);
    auto* t = o->AddComponent<Toggle>();
    Image* mark = Picture(Box("Checkmark", o, 100, 50, 60, 60));
    t->graphic = mark;
    std::vector<bool> seen;
    int clicks = 0;
    t->onValueChanged.AddSceneListener([&](bool on) { seen.push_back(on); });
    t->onClick.AddListener([&] { ++clicks; });
    Frames();
    EXPECT_FLOAT_EQ(mark->tint().a, 0.0f);
    t->SetIsOn(true);
    t->SetIsOn(true);
    EXPECT_EQ(seen, std::vector<bool>({true}));
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(seen.size(), 1u);
    ClickAt({540, 960});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, std::vector<bool>({true, true}));
    EXPECT_EQ(clicks, 1);
    Frames(10);
    EXPECT_FLOAT_EQ(mark->tint().a, 1.0f);
    t->onValueChanged.RemoveAllListeners();  // the scene listener stays
    ClickAt({540, 960});
    EXPECT_EQ(seen, std::vector<bool>({true, true, false}));
}

TEST_F(Controls, ToggleGroupKeepsOneOn) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    Toggle* t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = Box("T", canvasObject, 200 + 300.0f * i, 500, 200, 100)->AddComponent<Toggle>();
        t[i]->group = group;
    }
    t[0]->SetIsOn(true);
    t[2]->SetIsOn(true);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    t[2]->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(t[2]->isOn());
    group->allowSwitchOff = true;
    t[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

// The language list: options rebuilt from code, the caption following the value, a value
// change reported once; the list opens on a click and a click on an entry chooses it.
TEST_F(Controls, DropdownValueCaptionAndList) {
    SceneObject* o = Box("dropdownLanguage", canvasObject, 540, 1200, 500, 100);
    Picture(o);
    auto* dd = o->AddComponent<Dropdown>();
    auto* caption = Box("Label", o, 250, 50, 400, 80)->AddComponent<Text>();
    dd->captionText = caption;
    std::vector<int> seen;
    dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    dd->ClearOptions();
    dd->AddOptions({"English", "Español", "Français"});
    EXPECT_EQ(caption->text(), "English");
    dd->SetValue(1);
    dd->SetValue(1);
    dd->SetValue(7);  // clamped to the last
    EXPECT_EQ(seen, std::vector<int>({1, 2}));
    EXPECT_EQ(caption->text(), "Français");
    dd->SetValueWithoutNotify(0);
    EXPECT_EQ(caption->text(), "English");
    EXPECT_EQ(seen.size(), 2u);

    ClickAt({540, 1200});
    ASSERT_TRUE(dd->IsExpanded());
    SceneObject* item = dd->list()->FindDescendant("Item 1: Español");
    ASSERT_TRUE(item);
    Canvas::ForceUpdateCanvases();
    Vector2 at = RectTransformUtility::ScreenRect(item->rectTransform()).center();
    EXPECT_LT(at.y, 1200 - 50);  // the list opens below the control
    ClickAt(at);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->value(), 1);
    EXPECT_EQ(seen, std::vector<int>({1, 2, 1}));
    EXPECT_EQ(caption->text(), "Español");
    Frames();
    EXPECT_FALSE(SceneObject::FindIncludingInactive("Dropdown List"));

    // A click outside the open list closes it and changes nothing.
    ClickAt({540, 1200});
    ASSERT_TRUE(dd->IsExpanded());
    ClickAt({100, 100});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->value(), 1);
    dd->ClearOptions();
    EXPECT_EQ(caption->text(), "");
}

// The stamina bar: 0..100, the fill stretched to the value, dragging sets it.
TEST_F(Controls, SliderClampsFillsAndFollowsThePointer) {
    SceneObject* o = Box("slider", canvasObject, 540, 500, 800, 60);
    auto* s = o->AddComponent<Slider>();
    SceneObject* area = SceneObject::CreateUI("Fill Area", o);
    area->rectTransform()->Stretch();
    SceneObject* fill = SceneObject::CreateUI("Fill", area);
    fill->rectTransform()->Stretch();
    Picture(fill);
    Picture(o)->raycastTarget = true;
    s->fillRect = fill->rectTransform();
    s->maxValue = 100;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(25);
    s->SetValue(140);
    EXPECT_FLOAT_EQ(s->value(), 100);
    s->SetValueWithoutNotify(40);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax.x, 0.4f);
    EXPECT_EQ(seen, std::vector<float>({25, 100}));
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(fill->rectTransform()->WorldRect().width, 320, 1e-3f);
    s->wholeNumbers = true;
    ClickAt({140 + 800 * 0.755f, 500});
    EXPECT_FLOAT_EQ(s->value(), 76);
    s->maxValue = 50;  // a lower maximum clamps what the bar shows
    Frames();
    EXPECT_FLOAT_EQ(s->value(), 50);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax.x, 1.0f);
}

// Transitions tint the button's image over its own colour: game code may change the image
// colour and the normal colour at any time; disabled shows the disabled colour.
TEST_F(Controls, ButtonColourTransitions) {
    SceneObject* o = Box("Pause", canvasObject, 540, 960, 300, 200);
    Image* img = Picture(o, Color(0.2f, 0.4f, 0.6f, 1));
    auto* b = o->AddComponent<Button>();
    b->colors.fadeDuration = 0;
    Frames();
    EXPECT_EQ(img->tint(), b->colors.normalColor);
    b->colors.normalColor = Color(1, 0.5f, 0.5f, 1);
    Frames();
    EXPECT_EQ(img->tint(), Color(1, 0.5f, 0.5f, 1));
    EXPECT_EQ(img->color, Color(0.2f, 0.4f, 0.6f, 1));  // untouched
    PointerAt({540, 960});
    Input::FeedMouseButton(0, true);
    Frames();
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(img->tint(), b->colors.pressedColor);
    Input::FeedMouseButton(0, false);
    Frames();
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Highlighted);
    b->interactable = false;
    Frames();
    EXPECT_EQ(img->tint(), b->colors.disabledColor);
    // With a fade, the tint moves in real time even with the game paused.
    b->colors.fadeDuration = 0.5f;
    b->interactable = true;
    Time::timeScale = 0;
    Frames(8);
    Color mid = img->tint();
    EXPECT_GT(mid.a, b->colors.disabledColor.a);
    EXPECT_LT(mid.a, 1.0f);
    Frames(40);
    EXPECT_EQ(img->tint(), b->colors.highlightedColor);
}
