/*
 * Feeds keys, stick, pointer and scripted values into the input model and runs engine frames
 * between them to see what game code would read. Key edges are counted by a component inside the
 * frame, while axes, buttons and the pointer are read from the test body after it. Input is static
 * state shared by the whole process, so the fixture resets it together with the engine before each
 * test.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

using namespace vx;

namespace {

class InputModel : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Input::Reset();
    }
    static void Frame() { Engine::Get().Frame(1.0 / 60.0); }
};

// Reads edges from inside the frame, as game code does.
struct Watcher : Component {
    // Each query's bool is added as 0 or 1, so a counter holds the number of frames in which the
    // query was true.
    int downs = 0, ups = 0, heldFrames = 0, backs = 0;
    void Update() override {
        downs += Input::GetKeyDown(KeyCode::Space);
        ups += Input::GetKeyUp(KeyCode::Space);
        heldFrames += Input::GetKey(KeyCode::Space);
        backs += Input::BackKeyDown();
    }
};

TEST_F(InputModel, KeyEdgesLastOneFrameAndQuickTapsAreNotLost) {
    auto* w = SceneObject::Create("w")->AddComponent<Watcher>();
    Input::FeedKey(KeyCode::Space, true);
    Frame();
    Frame();
    Input::FeedKey(KeyCode::Space, false);
    Frame();
    EXPECT_EQ(w->downs, 1);
    EXPECT_EQ(w->ups, 1);
    // Held during the first two frames; the release comes before the third, which sees only the up
    // edge.
    EXPECT_EQ(w->heldFrames, 2);
    // Down and up between two frames still gives one down and then one up.
    Input::FeedKey(KeyCode::Space, true);
    // The key is up again before the frame runs, so comparing its level between frames would miss
    // the tap; the fed events themselves have to be remembered.
    Input::FeedKey(KeyCode::Space, false);
    Frame();
    EXPECT_EQ(w->downs, 2);
    EXPECT_EQ(w->ups, 2);
}

// One scripted press spans two frames: down and held in the first, up in the second. The third
// shows that nothing repeats.
TEST_F(InputModel, ScriptedPressIsDownForOneFrame) {
    auto* w = SceneObject::Create("w")->AddComponent<Watcher>();
    Input::PressKey(KeyCode::Space);
    Input::PressKey(KeyCode::Escape);
    Frame();
    EXPECT_EQ(w->downs, 1);
    EXPECT_EQ(w->backs, 1);
    Frame();
    EXPECT_EQ(w->ups, 1);
    Frame();
    EXPECT_EQ(w->downs, 1);
    EXPECT_EQ(w->heldFrames, 1);
}

TEST_F(InputModel, BackKeyIsEscapeBackspaceOrGamepadB) {
    auto* w = SceneObject::Create("w")->AddComponent<Watcher>();
    for (KeyCode k : {KeyCode::Escape, KeyCode::Backspace, KeyCode::JoystickB}) {
        Input::PressKey(k);
        Frame();
        // The second frame lets the scripted key go up before the next one is pressed.
        Frame();
    }
    EXPECT_EQ(w->backs, 3);
}

TEST_F(InputModel, AxesFromKeysRampStickAddsScriptReplaces) {
    Input::FeedKey(KeyCode::RightArrow, true);
    Frame();
    // After one frame the smoothed axis is still on its way while the raw one is already at 1. The
    // 30 frames used below, half a second, are enough to reach the end.
    float first = Input::GetAxis("Horizontal");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Input::FeedKey(KeyCode::RightArrow, false);
    Input::FeedKey(KeyCode::A, true);  // WASD too; reversing snaps through zero
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    Input::FeedKey(KeyCode::A, false);
    Input::FeedKey(KeyCode::W, true);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    Input::FeedStick(0.5f, 0.0f);
    // Stick and script values count at once, without a frame. The keys are up and their axis is
    // back at 0, so 0.5 is the stick alone.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    Input::FeedScriptedAxis("Horizontal", -0.25f);
    // The script replaces the stick: adding them would give 0.25.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.25f);
    Input::ClearScriptedAxes();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Nope"), 0.0f);
}

TEST_F(InputModel, Fire1AndPointer) {
    Input::FeedPointer({120, 300});
    Input::FeedMouseButton(0, true);
    Frame();
    // Mouse button 0 also acts as "Fire1", with the same one-frame edge as a key.
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 300));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
}

TEST_F(InputModel, KeyNames) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // Names match in lower case and with capitals, and an unknown one gives None.
    for (Case c : {Case{"escape", KeyCode::Escape}, Case{"Backspace", KeyCode::Backspace},
                   Case{"w", KeyCode::W}, Case{"F11", KeyCode::F11}, Case{"up", KeyCode::UpArrow},
                   Case{"joystick b", KeyCode::JoystickB}, Case{"7", KeyCode::Alpha7},
                   Case{"nonsense", KeyCode::None}})
        EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
}

}  // namespace
