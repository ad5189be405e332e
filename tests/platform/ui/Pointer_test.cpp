#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"

using namespace vx;

namespace {

// Writes down every pointer event it gets.
class Recorder : public Component {
public:
    std::string log;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(PointerEventData&) override { log += "down "; }
    void OnPointerUp(PointerEventData&) override { log += "up "; }
    void OnPointerClick(PointerEventData&) override { log += "click "; }
    void OnPointerEnter(PointerEventData&) override { log += "enter "; }
    void OnPointerExit(PointerEventData&) override { log += "exit "; }
    void OnBeginDrag(PointerEventData&) override { log += "begin "; }
    void OnDrag(PointerEventData&) override {
        if (!log.ends_with("drag ")) log += "drag ";
    }
    void OnEndDrag(PointerEventData&) override { log += "end "; }
};

}  // namespace

class Pointer : public vx::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Input::Reset();
    }
    Button* MakeButton(const char* name, SceneObject* parent, float x, float y, int* count) {
        SceneObject* o = Box(name, parent, x, y, 300, 200);
        Picture(o);
        auto* b = o->AddComponent<Button>();
        b->AddListener([count] { ++*count; });
        return b;
    }
};

// Later siblings lie on top; a canvas with a higher sorting order lies over everything of a
// lower one, whenever it was made.
TEST_F(Pointer, ClickGoesToTheTopmostTarget) {
    int a = 0, b = 0, c = 0;
    MakeButton("A", canvasObject, 500, 500, &a);
    MakeButton("B", canvasObject, 550, 520, &b);
    ClickAt({520, 510});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    ClickAt({380, 450});  // only A there
    EXPECT_EQ(a, 1);

    SceneObject* top = SceneObject::CreateUI("Top");
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 5;
    MakeButton("C", top, 540, 510, &c);
    canvas->sortingOrder = 1;
    ClickAt({520, 510});
    EXPECT_EQ(c, 1);
    EXPECT_EQ(b, 1);
    topCanvas->sortingOrder = 0;
    ClickAt({520, 510});
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);
}

// A raycast target over a control takes the ray even when invisible; one that does not take
// rays, or sits under a CanvasGroup that lets rays through, does not. A CanvasGroup that is
// not interactable stops the controls below it.
TEST_F(Pointer, BlockersStopClicks) {
    struct Case {
        const char* name;
        bool raycastTarget;
        bool groupBlocks;
        bool blockerActive;
        bool buttonGroupInteractable;
        bool clicked;
    } cases[] = {
        {"invisible full-screen image", true, true, true, true, false},
        {"image taking no rays", false, true, true, true, true},
        {"group letting rays through", true, false, true, true, true},
        {"inactive blocker", true, true, false, true, true},
        {"button under a non-interactable group", false, true, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Get().Reset();
        SetUp();
        int clicks = 0;
        SceneObject* holder = SceneObject::CreateUI("Holder", canvasObject);
        holder->rectTransform()->Stretch();
        auto* holderGroup = holder->AddComponent<CanvasGroup>();
        holderGroup->interactable = k.buttonGroupInteractable;
        MakeButton("Button", holder, 540, 960, &clicks);
        SceneObject* blocker = SceneObject::CreateUI("Blocker", canvasObject);
        blocker->rectTransform()->Stretch();
        Image* img = Picture(blocker, Color::Clear());
        img->raycastTarget = k.raycastTarget;
        blocker->AddComponent<CanvasGroup>()->blocksRaycasts = k.groupBlocks;
        blocker->SetActive(k.blockerActive);
        ClickAt({540, 960});
        EXPECT_EQ(clicks, k.clicked ? 1 : 0);
        ClickPlan plan = PlanClick(SceneObject::Find("Button"));
        EXPECT_EQ(plan.ok, k.clicked) << plan.why;
    }
}

// The order of events, bubbling from a plain child image to the component that takes them.
TEST_F(Pointer, PressDragAndHoverEventsInOrder) {
    SceneObject* target = Box("Target", canvasObject, 540, 960, 400, 400);
    auto* rec = target->AddComponent<Recorder>();
    Picture(Box("Face", target, 200, 200, 400, 400));
    SceneObject* other = Box("Other", canvasObject, 540, 300, 200, 200);
    Picture(other);
    auto* otherRec = other->AddComponent<Recorder>();

    ClickAt({540, 960});
    EXPECT_EQ(rec->log, "enter down up click ");
    rec->log.clear();
    // Press, move past the drag threshold, release elsewhere on it.
    Input::FeedMouseButton(0, true);
    Frames();
    for (int i = 1; i <= 4; ++i) {
        PointerAt({540, 960 + 20.0f * i});
        Frames();
    }
    Input::FeedMouseButton(0, false);
    Frames();
    EXPECT_EQ(rec->log, "down begin drag up click end ");
    rec->log.clear();
    PointerAt({540, 300});
    Frames();
    EXPECT_EQ(rec->log, "exit ");
    EXPECT_EQ(otherRec->log, "enter ");
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    PointerAt({50, 50});
    Frames();
    EXPECT_EQ(otherRec->log, "enter exit ");
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// In a scroll view, a press on a button that turns into a drag scrolls and does not click.
TEST_F(Pointer, DraggingAButtonInAScrollViewScrollsInstead) {
    SceneObject* view = Box("View", canvasObject, 540, 960, 600, 600);
    Picture(view);
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* content = SceneObject::CreateUI("Content", view);
    RectTransform* cr = content->rectTransform();
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetSizeDelta({0, 2000});
    scroll->content = cr;
    int clicks = 0;
    MakeButton("Item", content, 300, -300, &clicks);
    Canvas::ForceUpdateCanvases();
    Vector2 at =
        RectTransformUtility::ScreenRect(SceneObject::Find("Item")->rectTransform()).center();
    ClickAt(at);
    EXPECT_EQ(clicks, 1);
    PointerAt(at);
    Input::FeedMouseButton(0, true);
    Frames();
    for (int i = 1; i <= 5; ++i) {
        PointerAt(at + Vector2(0, 30.0f * i));
        Frames();
    }
    Input::FeedMouseButton(0, false);
    Frames();
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(cr->anchoredPosition.y, 100);
}

// Pressing a control focuses it; Enter and the gamepad's A then press it, until it goes away.
TEST_F(Pointer, FocusedButtonPressesWithEnterAndGamepadA) {
    int clicks = 0;
    Button* b = MakeButton("Ok", canvasObject, 540, 960, &clicks);
    ClickAt({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), b->sceneObject());
    for (KeyCode key : {KeyCode::Return, KeyCode::JoystickA}) {
        Input::PressKey(key);
        Frames(2);
    }
    EXPECT_EQ(clicks, 3);
    b->interactable = false;
    Input::PressKey(KeyCode::Return);
    Frames(2);
    EXPECT_EQ(clicks, 3);
    b->interactable = true;
    b->sceneObject()->SetActive(false);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
    Input::PressKey(KeyCode::Return);
    Frames(2);
    EXPECT_EQ(clicks, 3);
    // A press on nothing clears the focus.
    b->sceneObject()->SetActive(true);
    b->Select();
    ClickAt({50, 50});
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

// What the scenario runner's `click` says before it clicks.
TEST_F(Pointer, ClickPlanExplainsWhyAClickCannotLand) {
    int clicks = 0;
    Button* b = MakeButton("Resume", canvasObject, 540, 960, &clicks);
    ClickPlan ok = PlanClick(b->sceneObject());
    ASSERT_TRUE(ok.ok) << ok.why;
    EXPECT_NEAR(ok.point.x, 540, 0.01f);
    EXPECT_NEAR(ok.point.y, 960, 0.01f);
    EXPECT_EQ(ok.handler, b->sceneObject());

    SceneObject* lock = SceneObject::CreateUI("LockUiPanel", canvasObject);
    lock->rectTransform()->Stretch();
    Picture(lock, Color::Clear());
    EXPECT_EQ(PlanClick(b->sceneObject()).why,
              "object \"Resume\" is covered by \"LockUiPanel\" at (540, 960)");
    lock->SetActive(false);
    b->interactable = false;
    EXPECT_EQ(PlanClick(b->sceneObject()).why, "object \"Resume\" is not interactable");
    b->sceneObject()->SetActive(false);
    EXPECT_EQ(PlanClick(b->sceneObject()).why, "object \"Resume\" is inactive");
    SceneObject* label = Box("Label", canvasObject, 100, 100, 50, 50);
    Picture(label);
    EXPECT_EQ(PlanClick(label).why, "object \"Label\" takes no clicks");
}
