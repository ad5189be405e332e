/*
 * Collects what the sources report between frames and turns it into a picture the game reads
 * during one frame. The Feed functions write to a single shared State; BeginFrame then converts
 * stored presses and releases into edges, hands over the collected scroll and moves the smoothed
 * key axes. Held keys, pointer, stick and acceleration are read live, without waiting for
 * BeginFrame. The first access to the state registers BeginFrame and Reset with the engine.
 */
#include "platform/input/Input.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/Engine.h"

namespace vx {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 3;
constexpr float kAxisSpeed = 3.0f;

// One key or button. Sources change held and the two event flags at any time; down and up are what
// readers see, and Begin rewrites them once a frame.
struct Edge {
    bool held = false;
    bool pressedEvent = false;
    bool releasedEvent = false;
    bool releaseAtNextFrame = false;
    bool down = false;  // this frame
    bool up = false;
    bool prevHeld = false;

    // Repeating the current state raises no event, so a source may report the same key down many
    // times and still cause one press.
    void Feed(bool isDown) {
        if (isDown && !held) pressedEvent = true;
        if (!isDown && held) releasedEvent = true;
        held = isDown;
    }
    void Begin() {
        if (releaseAtNextFrame) {
            releaseAtNextFrame = false;
            Feed(false);
        }
        // The event flags catch a tap that began and ended between two frames: held is false both
        // times, yet down and up both read true for this frame.
        down = pressedEvent || (held && !prevHeld);
        up = releasedEvent || (!held && prevHeld);
        pressedEvent = releasedEvent = false;
        prevHeld = held;
    }
};

struct State {
    Vector3 acceleration{0, 0, -1};
    DeviceType device = DeviceType::Desktop;
    std::array<Edge, kKeys> keys{};
    std::array<Edge, kMouseButtons> mouse{};
    Vector2 pointer{0, 0};
    Vector2 scroll{0, 0}, scrollFrame{0, 0};
    Vector2 stick{0, 0};
    float smoothH = 0, smoothV = 0;
    bool scriptedH = false, scriptedV = false;
    std::vector<KeyCode> releaseQueue;  // pressed by a script, released a frame later
    float scriptH = 0, scriptV = 0;
};

State& S() {
    static State s;
    static const bool hooked = [] {
        Engine::Get().AddHook(Phase::Input, -100,
                              [] { Input::BeginFrame(Time::unscaledDeltaTime); });
        Engine::Get().AddHook(Phase::Reset, 0, [] { Input::Reset(); });
        return true;
    }();
    (void)hooked;
    return s;
}

Edge& Key(KeyCode k) {
    return S().keys[static_cast<size_t>(k)];
}

float RawKeyAxis(bool horizontal) {
    // Uses held, not the frame's edges; opposite keys cancel, so Left with D gives 1 - 1 = 0.
    auto held = [](KeyCode a, KeyCode b) { return Key(a).held || Key(b).held; };
    if (horizontal)
        return (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
               (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    return (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
           (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
}

float Smooth(float current, float target, float dt) {
    if (target != 0.0f && current * target < 0.0f) current = 0.0f;  // reversing snaps
    float step = kAxisSpeed * dt;
    if (std::fabs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

struct Named {
    KeyCode key;
    const char* name;
};
const Named kNames[] = {
    {KeyCode::Escape, "escape"},
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Return, "return"},
    {KeyCode::Space, "space"},
    {KeyCode::Tab, "tab"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::JoystickA, "joystick a"},
    {KeyCode::JoystickB, "joystick b"},
    {KeyCode::JoystickX, "joystick x"},
    {KeyCode::JoystickY, "joystick y"},
    {KeyCode::JoystickStart, "joystick start"},
    {KeyCode::JoystickBack, "joystick back"},
};

}  // namespace

// Tries the aliases, then the table, then single letters and digits, then function keys. The
// arithmetic relies on KeyCode listing A to Z, Alpha0 to Alpha9 and F1 to F12 without gaps.
KeyCode KeyFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "enter") return KeyCode::Return;
    if (lower == "esc") return KeyCode::Escape;
    for (auto& n : kNames)
        if (lower == n.name) return n.key;
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (lower[0] - 'a'));
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (lower[0] - '0'));
    // The length test leaves a lone "f" to the letter case above; "f11" parses as 11 and gives F1
    // + 10.
    if (lower.size() >= 2 && lower[0] == 'f') {
        int n = std::atoi(lower.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    return KeyCode::None;
}

const char* KeyName(KeyCode key) {
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                    "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                    "s", "t", "u", "v", "w", "x", "y", "z"};
    for (auto& n : kNames)
        if (n.key == key) return n.name;
    int k = static_cast<int>(key);
    if (k >= static_cast<int>(KeyCode::A) && k <= static_cast<int>(KeyCode::Z))
        return letters[k - static_cast<int>(KeyCode::A)];
    return "?";
}

Vector3 Input::acceleration() {
    return S().acceleration;
}
DeviceType Input::deviceType() {
    return S().device;
}

// A scripted value wins outright. Otherwise keys and stick add up before clamping: 0.8 from the
// ramp and 0.5 from the stick read as 1.
float Input::GetAxis(std::string_view name) {
    State& s = S();
    if (name == "Horizontal") {
        if (s.scriptedH) return s.scriptH;
        return Mathf::Clamp(s.smoothH + s.stick.x, -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        if (s.scriptedV) return s.scriptV;
        return Mathf::Clamp(s.smoothV + s.stick.y, -1.0f, 1.0f);
    }
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    State& s = S();
    if (name == "Horizontal") {
        if (s.scriptedH) return s.scriptH;
        return Mathf::Clamp(RawKeyAxis(true) + s.stick.x, -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        if (s.scriptedV) return s.scriptV;
        return Mathf::Clamp(RawKeyAxis(false) + s.stick.y, -1.0f, 1.0f);
    }
    return 0.0f;
}

bool Input::GetKey(KeyCode key) {
    return key != KeyCode::None && Key(key).held;
}
bool Input::GetKeyDown(KeyCode key) {
    return key != KeyCode::None && Key(key).down;
}
bool Input::GetKeyUp(KeyCode key) {
    return key != KeyCode::None && Key(key).up;
}

namespace {
// Number of holds in force. It sits outside State, so Reset has to clear it separately.
int& BackKeyHolds() {
    static int holds = 0;
    return holds;
}
}  // namespace

bool Input::BackKeyDown() {
    return BackKeyHolds() == 0 && HeldBackKeyDown();
}

bool Input::HeldBackKeyDown() {
    return GetKeyDown(KeyCode::Escape) || GetKeyDown(KeyCode::Backspace) ||
           GetKeyDown(KeyCode::JoystickB);
}

void Input::HoldBackKey(bool hold) {
    int& holds = BackKeyHolds();
    // Holds nest: after two holds and one release the count is 1 and the game still gets no back
    // key. A release without a hold stays at 0, since a negative count would block the key too.
    holds = hold ? holds + 1 : (holds > 0 ? holds - 1 : 0);
}

namespace {
// Applies one test to each input that counts as Fire1. They are tested one by one, so Return
// pressed while the mouse button is held gives a new down.
template <class Pick>
bool Fire1(Pick pick) {
    return pick(S().mouse[0]) || pick(Key(KeyCode::Return)) || pick(Key(KeyCode::JoystickA)) ||
           pick(Key(KeyCode::LeftControl));
}
}  // namespace

bool Input::GetButton(std::string_view name) {
    return name == "Fire1" && Fire1([](const Edge& e) { return e.held; });
}
bool Input::GetButtonDown(std::string_view name) {
    return name == "Fire1" && Fire1([](const Edge& e) { return e.down; });
}
bool Input::GetButtonUp(std::string_view name) {
    return name == "Fire1" && Fire1([](const Edge& e) { return e.up; });
}

bool Input::anyKeyDown() {
    for (auto& k : S().keys)
        if (k.down) return true;
    for (auto& m : S().mouse)
        if (m.down) return true;
    return false;
}

Vector2 Input::mousePosition() {
    return S().pointer;
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kMouseButtons && S().mouse[b].held;
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kMouseButtons && S().mouse[b].down;
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kMouseButtons && S().mouse[b].up;
}
Vector2 Input::mouseScrollDelta() {
    return S().scrollFrame;
}

void Input::FeedAcceleration(const Vector3& g) {
    S().acceleration = g;
}
void Input::FeedDeviceType(DeviceType type) {
    S().device = type;
}
void Input::FeedKey(KeyCode key, bool down) {
    if (key != KeyCode::None && key != KeyCode::Count) Key(key).Feed(down);
}
// Sets pressedEvent directly because Feed raises none for a key already held. The next BeginFrame
// reports down and marks the release; the one after it reports up.
void Input::PressKey(KeyCode key) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    Key(key).Feed(true);
    Key(key).pressedEvent = true;
    S().releaseQueue.push_back(key);
}
void Input::FeedStick(float x, float y) {
    S().stick = {x, y};
}
void Input::FeedScriptedAxis(std::string_view name, float value) {
    value = Mathf::Clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal") {
        S().scriptedH = true;
        S().scriptH = value;
    } else if (name == "Vertical") {
        S().scriptedV = true;
        S().scriptV = value;
    }
}
void Input::ClearScriptedAxes() {
    S().scriptedH = S().scriptedV = false;
}
void Input::FeedPointer(const Vector2& p) {
    S().pointer = p;
}
void Input::FeedMouseButton(int b, bool down) {
    if (b >= 0 && b < kMouseButtons) S().mouse[b].Feed(down);
}
void Input::FeedScroll(const Vector2& d) {
    // Several wheel events may arrive in one frame, so they add up until BeginFrame hands them
    // over.
    S().scroll += d;
}

void Input::BeginFrame(float dt) {
    State& s = S();
    for (auto& k : s.keys) k.Begin();
    for (auto& m : s.mouse) m.Begin();
    // Marked after the Begin loop: marking earlier would release the key in the very frame that
    // reports its press, and GetKey would miss it.
    for (KeyCode k : s.releaseQueue) Key(k).releaseAtNextFrame = true;
    s.releaseQueue.clear();
    s.scrollFrame = s.scroll;
    s.scroll = {0, 0};
    s.smoothH = Smooth(s.smoothH, RawKeyAxis(true), dt);
    s.smoothV = Smooth(s.smoothV, RawKeyAxis(false), dt);
}

void Input::Reset() {
    // Replaces the whole state, queued releases included, so keys held before are simply up and no
    // up edge is reported.
    S() = State{};
    BackKeyHolds() = 0;
}

}  // namespace vx
