// SDL events reach the Input model: keys, the back key, controllers, the pointer with its
// flipped y, touches and the mouse tilt. SDL runs without a display (events and game
// controllers only); events are made here, some through SDL's own queue.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

using namespace vx;

namespace {

constexpr SDL_JoystickID kPad = 4242;  // no such device: events only

// SDL is started once for the suite, while the engine, the input model and the event adapter start
// afresh for each test. The helpers build events by hand and pass them straight to the adapter, so
// no window or controller is needed.
class SdlInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL reads this hint while it starts, so it comes before SDL_Init. It keeps SDL from
        // taking over the interrupt and terminate signals, which stay with the test run.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL_Init returns 0 on success. The result is kept and not asserted, so a machine where
        // SDL cannot start skips the tests instead of failing them.
        sdlUp = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    }
    static void TearDownTestSuite() {
        if (sdlUp) SDL_Quit();
    }
    void SetUp() override {
        // The skip returns from SetUp at once, but GoogleTest still calls TearDown, so Shutdown
        // also has to work without a preceding Init.
        if (!sdlUp) GTEST_SKIP() << "SDL cannot start its event system: " << SDL_GetError();
        Engine::Get().Reset();
        Input::Reset();
        // The pointer, touch and tilt numbers below are worked out for this size.
        Screen::SetSize(540, 960);
        SdlInput::Init();
    }
    void TearDown() override {
        SdlInput::SetTiltFromMouse(false);
        SdlInput::Shutdown();
    }

    static void Frame() { Engine::Get().Frame(1.0 / 60.0); }

    // The event starts zeroed, so its repeat field is 0 and it counts as a fresh press. With the
    // default sym only the scancode can identify the key.
    static void Key(SDL_Scancode sc, bool down, SDL_Keycode sym = SDLK_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        EXPECT_TRUE(SdlInput::HandleEvent(e));
    }
    static void PadButton(SDL_GameControllerButton b, bool down, SDL_JoystickID id = kPad) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = id;
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SdlInput::HandleEvent(e);
    }
    static void PadAxis(SDL_GameControllerAxis a, float value, SDL_JoystickID id = kPad) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = static_cast<Uint8>(a);
        // Scales -1..1 to SDL's signed 16-bit range: 0.6 becomes 19660. A value outside -1..1
        // would not fit the type.
        e.caxis.value = static_cast<Sint16>(std::lround(value * 32767.0f));
        SdlInput::HandleEvent(e);
    }
    static void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SdlInput::HandleEvent(e);
    }

    // Set by the static suite setup and read by each test's SetUp, so it has to be static as well.
    static inline bool sdlUp = false;
};

TEST_F(SdlInputTest, ArrowsAndWasdDriveTheAxes) {
    struct Case {
        SDL_Scancode key;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, "Horizontal", 1}, {SDL_SCANCODE_LEFT, "Horizontal", -1},
        {SDL_SCANCODE_UP, "Vertical", 1},      {SDL_SCANCODE_DOWN, "Vertical", -1},
        {SDL_SCANCODE_D, "Horizontal", 1},     {SDL_SCANCODE_A, "Horizontal", -1},
        {SDL_SCANCODE_W, "Vertical", 1},       {SDL_SCANCODE_S, "Vertical", -1},
    };
    for (const Case& c : cases) {
        Key(c.key, true);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.value) << SDL_GetScancodeName(c.key);
        // Released before the next row; otherwise Right would still be held when Left is tried and
        // the two would work against each other.
        Key(c.key, false);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw(c.axis), 0.0f) << SDL_GetScancodeName(c.key);
    }
}

TEST_F(SdlInputTest, EscapeAndBackspaceAreTheBackKeyAndRepeatsAreNoNewPress) {
    for (SDL_Scancode sc : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE}) {
        Key(sc, true);
        Frame();
        EXPECT_TRUE(Input::BackKeyDown()) << SDL_GetScancodeName(sc);
        SDL_Event repeat{};
        repeat.type = SDL_KEYDOWN;
        // SDL keeps sending key-down events while a key is held and marks them with a non-zero
        // repeat. Taken as presses, they would close one screen after another.
        repeat.key.repeat = 1;
        repeat.key.keysym.scancode = sc;
        SdlInput::HandleEvent(repeat);
        Frame();
        EXPECT_FALSE(Input::BackKeyDown());
        Key(sc, false);
        Frame();
    }
}

TEST_F(SdlInputTest, KeysWithoutAScancodeAreMappedByTheirKeycode) {
    // With no scancode to go by, the adapter has to fall back on the keycode in the third
    // argument. Return also acts as "Fire1".
    Key(SDL_SCANCODE_UNKNOWN, true, SDLK_RETURN);
    Key(SDL_SCANCODE_UNKNOWN, true, SDLK_F11);
    Key(SDL_SCANCODE_UNKNOWN, true, SDLK_q);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F11));
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
}

TEST_F(SdlInputTest, EventsThroughSdlsQueueArriveToo) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LEFT;
    // SDL copies the event into its queue; 1 means it was added, 0 that a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event got;
    // Adds up HandleEvent's answers, so exactly one event from the queue may be taken.
    int handled = 0;
    while (SDL_PollEvent(&got)) handled += SdlInput::HandleEvent(got);
    EXPECT_EQ(handled, 1);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(SdlInputTest, StickHasADeadZoneAndIsRescaledBeyondIt) {
    struct Case {
        float x, y;          // as SDL reports: y grows downwards
        float axisH, axisV;  // what the game reads
    };
    // Beyond a length of 0.2 the stick is rescaled by (length - 0.2) / 0.8, so it starts from 0 at
    // the edge of the zone and still reaches 1. In the last row the length is 0.6, which becomes
    // 0.5; both parts are multiplied by 0.5 / 0.6, giving -0.3 and 0.4, and the flipped y makes
    // that -0.4.
    const Case cases[] = {
        {0.15f, 0.0f, 0, 0},            // inside the dead zone
        {0.0f, 0.1f, 0, 0},             //
        {1.0f, 0.0f, 1, 0},             // full right
        {0.0f, -1.0f, 0, 1},            // full up
        {0.6f, 0.0f, 0.5f, 0},          // (0.6 - 0.2) / 0.8
        {-0.36f, 0.48f, -0.3f, -0.4f},  // radial: |v| 0.6 gives 0.5 along the same direction
    };
    for (const Case& c : cases) {
        PadAxis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        // Each axis has its own event and keeps its last value, so both are sent in every round or
        // the previous row would leak in.
        PadAxis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        Frame();
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.axisH, 2e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.axisV, 2e-3f) << c.x << "," << c.y;
    }
    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);  // the right stick steers nothing
    // With the left stick back at the centre, any reading left could only come from the right one.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(SdlInputTest, ControllerButtons) {
    PadButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickA));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::BackKeyDown());
    PadButton(SDL_CONTROLLER_BUTTON_A, false);

    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
        PadButton(b, true);
        Frame();
        EXPECT_TRUE(Input::BackKeyDown()) << SDL_GameControllerGetStringForButton(b);
        PadButton(b, false);
        Frame();
    }
    // B and Start both count as back, and Start does so by holding Escape, so its release has to
    // let Escape go.
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
}

// A key stays down while at least one source holds it, so a release ends only that source's hold.
// Escape goes down from the keyboard and from Start, and comes up only after both have let go.
TEST_F(SdlInputTest, AKeyHeldByTwoSourcesIsReleasedByTheLast) {
    Key(SDL_SCANCODE_ESCAPE, true);
    PadButton(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape)) << "Start still holds it";
    PadButton(SDL_CONTROLLER_BUTTON_START, false);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    Key(SDL_SCANCODE_RIGHT, true);
    // The pad presses and releases between two frames while the keyboard holds on; the pad's
    // release must not end the keyboard's hold.
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f) << "the keyboard still holds it";
}

TEST_F(SdlInputTest, UnpluggingAControllerOrLosingFocusReleasesWhatItHeld) {
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // Down in SDL's terms, so Vertical is negative until the pad goes.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
    Frame();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // In a removal event this is the instance id, the same one that button and axis events carry,
    // so it tells whose holds to drop. No button-up follows an unplugged pad.
    removed.cdevice.which = kPad;
    SdlInput::HandleEvent(removed);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

    Key(SDL_SCANCODE_W, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // The key-up of a key still held now goes to another window, so without this release W would
    // steer forever.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(SdlInput::HandleEvent(focus));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(SdlInputTest, MouseIsThePointerWithItsOriginAtTheLowerLeft) {
    MouseMove(100, 60);
    // y is flipped against the screen height: 960 - 60 = 900. The position is there at once,
    // without a frame.
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 900));
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 20;
    // A button event brings its own position, which moves the pointer too: y is 960 - 960 = 0.
    b.button.y = 960;
    SdlInput::HandleEvent(b);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(20, 0));

    // Mouse events SDL makes from touches are not a second pointer.
    SDL_Event fake{};
    fake.type = SDL_MOUSEMOTION;
    fake.motion.which = SDL_TOUCH_MOUSEID;
    fake.motion.x = 500;
    fake.motion.y = 500;
    SdlInput::HandleEvent(fake);
    EXPECT_EQ(Input::mousePosition(), Vector2(20, 0));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SdlInput::HandleEvent(wheel);
    Frame();
    // The wheel keeps SDL's sign; only positions are flipped.
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -2));
}

TEST_F(SdlInputTest, FirstFingerIsThePointerAndButtonZero) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    SdlInput::HandleEvent(f);
    // The copy differs only in finger id and x. If it took over the pointer, x would read 0.9 *
    // 540 = 486.
    SDL_Event second = f;
    second.tfinger.fingerId = 8;
    second.tfinger.x = 0.9f;
    SdlInput::HandleEvent(second);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Finger positions are fractions of the window: 0.5 * 540 = 270, and (1 - 0.25) * 960 = 720
    // after the flip.
    EXPECT_EQ(Input::mousePosition(), Vector2(270, 720));
    f.type = SDL_FINGERUP;
    // This event still has finger id 7, the one that holds the button.
    SdlInput::HandleEvent(f);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, MouseTiltMakesAHandheldTiltedByThePointer) {
    SdlInput::SetTiltFromMouse(true);
    EXPECT_EQ(Input::deviceType(), DeviceType::Handheld);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1)) << "flat until the mouse moves";
    struct Case {
        int x, y;  // window pixels, y down
        float ax, ay;
    };
    // The tilt is the pointer's distance from the centre as a fraction of the window, with y
    // flipped. For (405, 240) that is 405 / 540 - 0.5 = 0.25 and 0.5 - 240 / 960 = 0.25. Positions
    // are first held to the window, so -200 counts as 0 and 2000 as 960.
    const Case cases[] = {
        {270, 480, 0, 0},     // centre: flat
        {540, 480, 0.5f, 0},  // right edge: right side down
        {270, 0, 0, 0.5f},    // top edge: top down
        {0, 960, -0.5f, -0.5f},
        {-200, 2000, -0.5f, -0.5f},  // outside the window: held at the edge
        {405, 240, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        MouseMove(c.x, c.y);
        Vector3 a = Input::acceleration();
        EXPECT_NEAR(a.x, c.ax, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(a.y, c.ay, 1e-3f) << c.x << "," << c.y;
        // z makes up the rest of the length: in a corner, x and y of 0.5 each leave about -0.707
        // for z.
        EXPECT_NEAR(glm::length(a), 1.0f, 1e-3f) << "a reading of gravity is 1 g long";
        EXPECT_LT(a.z, 0.0f);
    }
    SdlInput::SetTiltFromMouse(false);
    EXPECT_EQ(Input::deviceType(), DeviceType::Desktop);
    // The same spot gave x = 0.5 with the tilt on; now it must change nothing.
    MouseMove(540, 480);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
}

TEST(SdlSensor, AccelerometerReadingsBecomeGravityInG) {
    // A sensor at rest reports the push that holds it up, so the reading points away from the
    // ground. The conversion divides by standard gravity and flips the sign: +1 g on z becomes -1,
    // and -0.5 g on x becomes 0.5.
    const float flat[3] = {0, 0, SDL_STANDARD_GRAVITY};  // face up on a table
    const float rightDown[3] = {-SDL_STANDARD_GRAVITY * 0.5f, 0, SDL_STANDARD_GRAVITY * 0.866f};
    Vector3 a = SdlInput::AccelerationFromSensor(flat);
    EXPECT_NEAR(a.z, -1.0f, 1e-5f);
    EXPECT_NEAR(a.x, 0.0f, 1e-5f);
    Vector3 b = SdlInput::AccelerationFromSensor(rightDown);
    EXPECT_NEAR(b.x, 0.5f, 1e-5f) << "right side down reads as the mouse tilt's right edge";
}

}  // namespace
