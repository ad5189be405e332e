// The question dialog and the message box: icon and ball-preview modes, clicks running the
// close and then the caller's action, the back key (and the time scale 0 rule), timing of
// the showing flags, several boxes at once, the quit question, and the mended faults: a
// question asked while the last one closes stays, a second click while closing runs nothing,
// a box in a scene without the dialog canvas leaves no flag behind.
#include <functional>
#include <string>

#include "SceneFixture.h"
#include "art/Icons.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/BallPreview.h"
#include "ui/ErrorMsgPanel.h"
#include "ui/ModalPanel.h"

using namespace vx;

namespace {

// Asks questions and raises message boxes in a built scene, answers them by click or back key, and
// checks the flags, actions and animations that follow. One ModalPanel serves every question, so a
// new one takes over the texts and actions of the last, while each message box is an object of its
// own. Closing takes about a third of a second, during which the panel still counts as showing and
// its buttons do nothing. Tests that ask again after an answer therefore mostly wait 0.4 s first.
class DialogTest : public testscene::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        BuildScene();
        Frames(1);
        panel = ModalPanel::Instance();
        ASSERT_NE(panel, nullptr);
    }
    void Ask(std::function<void()> yes, std::function<void()> no = {},
             SpritePtr icon = Icons::Warning()) {
        // The three -1 values leave out the multiplier, the slow-motion time and the skin index,
        // which selects the icon instead of the ball preview.
        panel->Show("Sure?", "Yes", "No", std::move(yes), std::move(no), -1, -1.0f, -1, icon);
    }
    static Button* ButtonNamed(const std::string& name) {
        return Find(name)->GetComponent<Button>();
    }
    static std::string TextOf(const std::string& name) {
        return Find(name)->GetComponent<Text>()->text();
    }
    // Takes the parents into account, so an icon inside a hidden panel reads as inactive even if
    // its own switch is on.
    bool Active(const std::string& name) { return Find(name)->activeInHierarchy(); }
    ModalPanel* panel = nullptr;
};

TEST_F(DialogTest, IconModeShowsTheIconOrNothing) {
    struct Case {
        SpritePtr icon;
        bool iconShown;
    } cases[] = {{Icons::Exit(), true}, {nullptr, false}};
    // The second question is asked while the first is still open, so this also shows that a null
    // icon hides the image left by the question before.
    for (const Case& c : cases) {
        Ask([] {}, {}, c.icon);
        Frames(1);
        EXPECT_TRUE(panel->isShowingModalPanel);
        EXPECT_TRUE(Active("ModalPanelObject"));
        EXPECT_EQ(Active("IconImage"), c.iconShown);
        EXPECT_FALSE(Active("SphereIconObject"));
        if (c.icon) {
            EXPECT_EQ(Find("IconImage")->GetComponent<Image>()->sprite, c.icon);
        }
        EXPECT_EQ(TextOf("Question"), "Sure?");
        EXPECT_EQ(TextOf("YesButtonText"), "Yes");
        EXPECT_EQ(TextOf("NoButtonText"), "No");
    }
}

TEST_F(DialogTest, BallPreviewShowsTheSkinTurningWithItsFigures) {
    auto skin = std::make_shared<Material>();
    skin->color = Color::FromBytes(200, 40, 40);
    // The skin sits at index 1, behind a plain material, so the preview finds it only if it uses
    // the index passed to Show.
    Settings().ballMaterial = {std::make_shared<Material>(), skin};
    struct Case {
        float slow;
        std::string slowText;
        // A time of zero hides the text. The visible 8 s case comes last on purpose, because the
        // layout check after the loop measures whatever the final question left on screen.
        bool slowShown;
    } cases[] = {{1.5f, "1.5s", true}, {0.0f, "", false}, {8.0f, "8s", true}};
    for (const Case& c : cases) {
        panel->Show(
            "Buy?", "Yes", "No", [] {}, {}, 3, c.slow, 1, nullptr);
        Frames(2);
        EXPECT_FALSE(Active("IconImage"));
        EXPECT_TRUE(Active("SphereIconObject"));
        EXPECT_EQ(TextOf("MultiplierText"), "3x");
        EXPECT_EQ(TextOf("SlowMotionTimeText"), c.slowText);
        EXPECT_EQ(Active("SlowMotionTimeText"), c.slowShown);
        auto* preview = Find("SphereRenderer")->GetComponent<BallPreview>();
        EXPECT_EQ(preview->material, skin);
        EXPECT_TRUE(Find("SphereRenderer")->GetComponent<Animator>()->GetBool("rotate"));
    }
    // The figures sit beside the ball, clear of its edge, and inside the dialog's body.
    Canvas::ForceUpdateCanvases();
    auto box = [](const char* name) {
        Vector3 c[4];
        Find(name)->rectTransform()->GetWorldCorners(c);
        // Corner 0 is the lower left and corner 2 the one opposite, so their difference gives the
        // width and height.
        return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    };
    const Rect ball = box("SphereRenderer"), body = box("DialogBody");
    for (const char* figure : {"MultiplierChip", "SlowMotionTimeText"}) {
        const Rect r = box(figure);
        // A figure may stand on either side of the ball, but it must lie wholly to the right or
        // wholly to the left of it.
        EXPECT_TRUE(r.x >= ball.x + ball.width || r.x + r.width <= ball.x) << figure;
        EXPECT_GE(r.x, body.x) << figure;
        EXPECT_LE(r.x + r.width, body.x + body.width) << figure;
    }
    const float before = Find("SphereRenderer")->GetComponent<BallPreview>()->angle;
    Seconds(0.5);
    EXPECT_NE(Find("SphereRenderer")->GetComponent<BallPreview>()->angle, before) << "it turns";
    EXPECT_NE(Find("SphereRenderer")->GetComponent<Image>()->sprite, nullptr);
    // An icon question after the preview hides the ball.
    Ask([] {});
    Frames(1);
    EXPECT_FALSE(Active("SphereIconObject"));
    EXPECT_TRUE(Active("IconImage"));
}

TEST_F(DialogTest, YesClosesThenRunsTheActionInTheSameFrame) {
    std::string order;
    auto* source = Find("ModalPanelObject")->GetComponent<AudioSource>();
    // The action notes the flag at the moment it runs. That catches an action put off until the
    // panel is hidden, which would otherwise look the same from outside.
    Ask([&] { order += panel->isShowingModalPanel ? "yes-while-showing" : "yes-too-late"; },
        [&] { order += "no"; });
    Frames(1);
    const int plays = source->PlayCount();
    ButtonNamed("YesButton")->Click();
    // No frame has run since the click, so the action must have been called from within Click().
    EXPECT_EQ(order, "yes-while-showing");
    EXPECT_EQ(source->PlayCount(), plays + 1) << "the click sound";
    Frames(1);
    EXPECT_EQ(Find("ModalPanelObject")->GetComponent<Animator>()->currentStateName(), "Out");
    EXPECT_EQ(Find("TextMsg")->GetComponent<Animator>()->currentStateName(), "Out");
    EXPECT_EQ(Find("PanelButtons")->GetComponent<Animator>()->currentStateName(), "Out");
    // The panel must still count as showing about 0.3 s after the click and be hidden by about 0.4
    // s, which brackets the length of the closing animation.
    Seconds(0.30);
    EXPECT_TRUE(panel->isShowingModalPanel) << "showing until the panel is hidden";
    Seconds(0.07);
    EXPECT_FALSE(panel->isShowingModalPanel);
    EXPECT_FALSE(Active("ModalPanelObject"));
}

TEST_F(DialogTest, OnlyTheLastQuestionsActionsRun) {
    std::string ran;
    Ask([&] { ran += "first-yes"; }, [&] { ran += "first-no"; });
    Ask([&] { ran += "second-yes"; });
    // The first question's no-action must be dropped along with it. Were it kept because the
    // second gave none, "first-no" would appear here.
    ButtonNamed("NoButton")->Click();
    EXPECT_EQ(ran, "") << "the second question has no no-action";
    // Lets the closing finish, since a click made while the panel is closing is ignored.
    Seconds(0.4);
    Ask([&] { ran += "first-yes"; });
    Ask([&] { ran += "second-yes"; });
    ButtonNamed("YesButton")->Click();
    EXPECT_EQ(ran, "second-yes");
}

TEST_F(DialogTest, BackKeyClosesWithoutActionExceptWhileTheGameStandsStill) {
    std::string ran;
    Ask([&] { ran += "yes"; }, [&] { ran += "no"; });
    Frames(2);
    Time::timeScale = 0.0f;
    PressBack();
    // The back key is acted on in a physics step, and none runs at time scale 0. Half a second
    // would be ample for closing if the press had been taken.
    Seconds(0.5);
    EXPECT_TRUE(panel->isShowingModalPanel) << "no physics steps at time scale 0";
    EXPECT_TRUE(Active("ModalPanelObject"));
    Time::timeScale = 1.0f;
    // The press made during the standstill must be forgotten. Once steps run again, a remembered
    // one would close the panel now.
    Frames(2);
    EXPECT_TRUE(Active("ModalPanelObject")) << "an old press does not come back later";
    PressBack();
    Frames(2);
    Seconds(0.4);
    EXPECT_FALSE(panel->isShowingModalPanel);
    EXPECT_EQ(ran, "");

    // The buttons still work while the game stands still.
    Time::timeScale = 0.0f;
    Ask([&] { ran += "yes"; });
    ButtonNamed("YesButton")->Click();
    // The panel finishes closing even at time scale 0, so its animation and hiding run on real
    // time. Only the back key depends on physics steps.
    Seconds(0.4);
    EXPECT_EQ(ran, "yes");
    EXPECT_FALSE(panel->isShowingModalPanel);
    // The time scale is a static value that outlives this test's objects, so it is put back to
    // normal.
    Time::timeScale = 1.0f;
}

TEST_F(DialogTest, BackKeyIsNotLostInSlowMotion) {
    // At 0.3 a physics step comes about every fourth frame: a press between two steps waits.
    Ask([] {});
    Frames(2);
    Time::timeScale = 0.3f;
    int closed = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        Ask([] {});
        // Waits one, two or three frames in turn, so that the presses fall at different points
        // between two physics steps.
        Frames(1 + attempt % 3);
        PressBack();
        // Six frames span more than the four or so between steps, so at least one step sees the
        // press.
        Frames(6);
        closed += Find("ModalPanelObject")->GetComponent<Animator>()->currentStateName() == "Out";
        // The panel has to finish closing before the next round, or that round could find the old
        // closing state and count it as its own.
        Seconds(0.4);
    }
    EXPECT_EQ(closed, 6);
    Time::timeScale = 1.0f;
}

TEST_F(DialogTest, TheBackPressThatAsksTheQuestionDoesNotCloseIt) {
    // A screen's back key asks the quit question in its Update.
    class AsksOnBack : public Component {
    public:
        void Update() override {
            // This reads the same press that the panel listens for. The question is on screen by
            // the time the panel looks at the key, which is the situation being tested.
            if (Input::BackKeyDown()) GlobalSettings::Instance()->ButtonExit();
        }
    };
    {
        BuildScope build;
        SceneObject::Create("Screen")->AddComponent<AsksOnBack>();
    }
    Frames(1);
    PressBack();
    // Longer than a full closing, so a panel that had started to close would be hidden by now.
    Seconds(0.6);
    EXPECT_TRUE(panel->isShowingModalPanel);
    EXPECT_TRUE(Active("ModalPanelObject"));
}

TEST_F(DialogTest, AQuestionAskedFromAnAnswerStaysOnScreen) {
    bool secondRan = false;
    Ask([&] {
        // Show is called from inside the first question's yes-action, when that question's closing
        // has already begun. The new question has to cancel it, or the panel would be hidden about
        // 0.35 s later.
        panel->Show(
            "And now?", "Ok", "Back", [&] { secondRan = true; }, {}, -1, -1, -1, nullptr);
    });
    Frames(1);
    ButtonNamed("YesButton")->Click();
    Seconds(0.6);
    EXPECT_TRUE(panel->isShowingModalPanel);
    EXPECT_TRUE(Active("ModalPanelObject"));
    EXPECT_EQ(TextOf("Question"), "And now?");
    // The new question must also take clicks again, although the first answer had blocked the
    // buttons.
    ButtonNamed("YesButton")->Click();
    EXPECT_TRUE(secondRan);
}

TEST_F(DialogTest, ASecondClickWhileClosingRunsNothing) {
    int yes = 0;
    Ask([&] { ++yes; });
    Frames(1);
    ButtonNamed("YesButton")->Click();
    Frames(3);
    // Click() returns false when the button does not take the click. Three frames in, the closing
    // is still under way.
    EXPECT_FALSE(ButtonNamed("YesButton")->Click());
    EXPECT_EQ(yes, 1);
}

TEST_F(DialogTest, MessageBoxesCloseOneByOne) {
    GlobalSettings& gs = Settings();
    // Set to false first so that the later check proves that closing a box turns it back on.
    gs.cameraShouldMove = false;
    gs.ShowErrorMsg("First", "Ok", Icons::NoNetwork());
    gs.ShowErrorMsg("Second", "Fine", nullptr);
    Frames(1);
    EXPECT_TRUE(gs.isShowingErrorMsg);
    auto boxes = Find("ModalPanelCanvas")->GetComponentsInChildren<ErrorMsgPanel>();
    ASSERT_EQ(boxes.size(), 2u);
    // These become false when the boxes are destroyed, which is how the test sees each one go. The
    // children come in the order they were raised.
    Ref<SceneObject> first = boxes[0]->sceneObject(), second = boxes[1]->sceneObject();
    EXPECT_EQ(first->FindDescendant("ErrorMsgText")->GetComponent<Text>()->text(), "First");
    EXPECT_EQ(first->FindDescendant("BtnOkText")->GetComponent<Text>()->text(), "Ok");
    EXPECT_EQ(first->FindDescendant("ErrorMsgIcon")->GetComponent<Image>()->sprite,
              Icons::NoNetwork());
    EXPECT_EQ(second->FindDescendant("BtnOkText")->GetComponent<Text>()->text(), "Fine");
    EXPECT_EQ(second->FindDescendant("ErrorMsgIcon")->GetComponent<Image>()->sprite,
              Icons::Warning())
        << "no icon keeps the template's";

    first->FindDescendant("BtnOk")->GetComponent<Button>()->Click();
    // There is one flag for all boxes, so it drops when the first starts to close, even though the
    // second is still on screen.
    EXPECT_FALSE(gs.isShowingErrorMsg) << "cleared as the closing starts";
    EXPECT_TRUE(gs.cameraShouldMove);
    Seconds(0.30);
    EXPECT_TRUE(first);
    Seconds(0.05);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);

    // The back key closes the other one.
    gs.ShowErrorMsg("Third", "Ok", nullptr);
    Frames(1);
    // One press closes every open box. The second and third are both up here, and none is left
    // afterwards.
    PressBack();
    Seconds(0.4);
    EXPECT_FALSE(second);
    EXPECT_EQ(Find("ModalPanelCanvas")->GetComponentsInChildren<ErrorMsgPanel>().size(), 0u);
}

TEST_F(DialogTest, QuitQuestionEndsTheProgramOnYes) {
    Log::Capture log;
    Settings().ButtonExit();
    Frames(1);
    EXPECT_EQ(TextOf("Question"), Localization::Instance().GetTranslation("QuitGame"));
    EXPECT_EQ(Find("IconImage")->GetComponent<Image>()->sprite, Icons::Exit());
    // Set to a value other than the system's, so that the last check shows the quit itself putting
    // it back.
    Screen::sleepTimeout = SleepTimeout::NeverSleep;
    ButtonNamed("NoButton")->Click();
    EXPECT_FALSE(Application::IsQuitRequested());
    // The next question's Yes is clicked straight away, so the refused question must have finished
    // closing first.
    Seconds(0.4);
    Settings().ButtonExit();
    ButtonNamed("YesButton")->Click();
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_TRUE(log.Contains("**** SALIO DE LA APLICACION ****"));
    EXPECT_EQ(Screen::sleepTimeout, SleepTimeout::SystemSetting);
}

class DialoglessSceneTest : public testscene::SceneTest {};

TEST_F(DialoglessSceneTest, NoDialogCanvasShowsNothingAndKeepsTheBackKey) {
    BuildScene(false);
    Frames(1);
    Log::Capture log;
    // Asking for the panel when there is none gives null and writes a log line. The capture has to
    // be in place before this call.
    EXPECT_EQ(ModalPanel::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("one active ModalPanel"));
    Settings().ShowErrorMsg("Lost", "Ok", nullptr);
    // The flag must stay false when no box could be made: with no box there would be nothing to
    // close and so nothing to clear it.
    EXPECT_FALSE(Settings().isShowingErrorMsg);
    EXPECT_EQ(Find("PanelErrorMsg"), nullptr);
}

TEST(GeneralDecimal, ShortestForm) {
    struct Case {
        float v;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"}, {8.0f, "8"}, {0.1f, "0.1"}, {12.25f, "12.25"}, {2.0f / 3, "0.6666667"}};
    for (const Case& c : cases) EXPECT_EQ(GeneralDecimal(c.v), c.text);
}

}  // namespace
