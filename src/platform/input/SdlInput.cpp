/*
 * Translates SDL events into calls to Input's Feed functions. Init starts the SDL subsystems it
 * needs and opens the devices present; HandleEvent then takes one event at a time and answers
 * whether it was taken, and Shutdown lets go of everything. Keys from the keyboard and from
 * controllers pass through Hold, which remembers who holds what, while sticks are kept per
 * controller and summed. The mouse can also stand in for an accelerometer, its position giving the
 * tilt.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace vx::SdlInput {
namespace {

constexpr float kDeadZone = 0.2f;
constexpr float kTiltRange = 0.5f;  // g at the window's edges
constexpr int kKeyboard = 0;        // source bit of the keyboard; controllers use 1 + slot

// One controller, stored under SDL's instance id. The slot picks its source bit, and the raw axes
// are kept because an axis event brings just one of the two.
struct Pad {
    SDL_GameController* controller = nullptr;  // null for an id we only saw events of
    int slot = 0;
    float rawX = 0, rawY = 0;  // left stick as reported, y up
    float x = 0, y = 0;        // after the dead zone
};

struct State {
    // A bit mask per key: bit 0 is the keyboard, bit 1 the controller in slot 0. A value of 0
    // means no source holds the key.
    std::array<uint64_t, static_cast<size_t>(KeyCode::Count)> holders{};
    std::map<SDL_JoystickID, Pad> pads;
    SDL_Sensor* accel = nullptr;
    SDL_SensorID accelId = -1;
    bool tiltFromMouse = false;
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    uint32_t subsystems = 0;  // the ones Init started, for Shutdown
};

State& S() {
    static State s;
    return s;
}

uint64_t SourceBit(int source) {
    return uint64_t{1} << (source % 64);
}

// A key held by several sources is down while any of them holds it.
void Hold(KeyCode key, int source, bool down) {
    if (key == KeyCode::None) return;
    uint64_t& h = S().holders[static_cast<size_t>(key)];
    if (down) {
        h |= SourceBit(source);
        Input::FeedKey(key, true);
    } else {
        h &= ~SourceBit(source);
        // With the up arrow held on both keyboard and first D-pad the mask is 3; letting go of the
        // keyboard's key leaves 2, so UpArrow stays down.
        if (h == 0) Input::FeedKey(key, false);
    }
}

// Goes through Hold, so a key that another source still holds stays down.
void ReleaseSource(int source) {
    for (size_t k = 0; k < S().holders.size(); ++k)
        if (S().holders[k] & SourceBit(source)) Hold(static_cast<KeyCode>(k), source, false);
}

// Clears the holders of every key at once, whoever they are. Mouse buttons are not in that table,
// so all three are fed as up; Feed raises no event for those that were not down.
void ReleaseAll() {
    for (size_t k = 0; k < S().holders.size(); ++k)
        if (S().holders[k]) {
            S().holders[k] = 0;
            Input::FeedKey(static_cast<KeyCode>(k), false);
        }
    for (int b = 0; b < 3; ++b) Input::FeedMouseButton(b, false);
    S().fingerDown = false;
}

KeyCode Offset(KeyCode first, int n) {
    return static_cast<KeyCode>(static_cast<int>(first) + n);
}

KeyCode FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return Offset(KeyCode::A, sc - SDL_SCANCODE_A);
    // SDL orders its digits 1 to 9 and then 0, while KeyCode starts at Alpha0, so 0 needs its own
    // case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return Offset(KeyCode::Alpha1, sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return Offset(KeyCode::F1, sc - SDL_SCANCODE_F1);
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // a handheld's back button
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

// Events made without a scancode (tests, some virtual keyboards) still carry the key.
KeyCode FromKeycode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Offset(KeyCode::A, k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return Offset(KeyCode::Alpha0, k - SDLK_0);
    SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
    switch (k) {
        case SDLK_ESCAPE:
            sc = SDL_SCANCODE_ESCAPE;
            break;
        case SDLK_AC_BACK:
            sc = SDL_SCANCODE_AC_BACK;
            break;
        case SDLK_BACKSPACE:
            sc = SDL_SCANCODE_BACKSPACE;
            break;
        case SDLK_RETURN:
            sc = SDL_SCANCODE_RETURN;
            break;
        case SDLK_KP_ENTER:
            sc = SDL_SCANCODE_KP_ENTER;
            break;
        case SDLK_SPACE:
            sc = SDL_SCANCODE_SPACE;
            break;
        case SDLK_TAB:
            sc = SDL_SCANCODE_TAB;
            break;
        case SDLK_UP:
            sc = SDL_SCANCODE_UP;
            break;
        case SDLK_DOWN:
            sc = SDL_SCANCODE_DOWN;
            break;
        case SDLK_LEFT:
            sc = SDL_SCANCODE_LEFT;
            break;
        case SDLK_RIGHT:
            sc = SDL_SCANCODE_RIGHT;
            break;
        case SDLK_LSHIFT:
            sc = SDL_SCANCODE_LSHIFT;
            break;
        case SDLK_RSHIFT:
            sc = SDL_SCANCODE_RSHIFT;
            break;
        case SDLK_LCTRL:
            sc = SDL_SCANCODE_LCTRL;
            break;
        case SDLK_RCTRL:
            sc = SDL_SCANCODE_RCTRL;
            break;
        default:
            if (k >= SDLK_F1 && k <= SDLK_F12) return Offset(KeyCode::F1, k - SDLK_F1);
            return KeyCode::None;
    }
    return FromScancode(sc);
}

// Window coordinates to drawable pixels, origin lower left. Events of no known window
// (synthetic ones) are taken as already in pixels.
Vector2 ToScreen(uint32_t windowId, float x, float y) {
    float sx = 1.0f, sy = 1.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) {
                sx = static_cast<float>(Screen::width) / static_cast<float>(ww);
                sy = static_cast<float>(Screen::height) / static_cast<float>(wh);
            }
        }
    }
    // For an 800 x 600 window drawn at 1600 x 1200, the point (200, 150) scales to (400, 300) and
    // flips to (400, 900).
    return {x * sx, static_cast<float>(Screen::height) - y * sy};
}

// Mouse moves and clicks pass here and may tilt the device; touches feed the pointer directly and
// leave the tilt alone.
void MovePointer(const Vector2& p) {
    Input::FeedPointer(p);
    if (S().tiltFromMouse) {
        Input::FeedAcceleration(TiltForPointer(p, static_cast<float>(Screen::width),
                                               static_cast<float>(Screen::height)));
    }
}

int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Returns the lowest slot not in use: with slots 0 and 2 taken it gives 1. Source bits of
// controllers that left are thus used again.
int FreeSlot() {
    for (int slot = 0;; ++slot) {
        bool used = false;
        for (auto& [id, p] : S().pads) used = used || p.slot == slot;
        if (!used) return slot;
    }
}

// Makes an entry on first sight of an id, with no controller opened. References into a std::map
// survive later inserts, so the result holds until that pad is erased.
Pad& PadFor(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it != S().pads.end()) return it->second;
    Pad p;
    p.slot = FreeSlot();
    return S().pads.emplace(id, p).first->second;
}

// Adding the pads lets one of them steer while the rest are centred; 0.7 and 0.6 together are
// clamped to 1.
void FeedSticks() {
    float x = 0, y = 0;
    for (auto& [id, p] : S().pads) {
        x += p.x;
        y += p.y;
    }
    Input::FeedStick(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
}

// Radial dead zone; beyond it the stick is rescaled so that it still reaches 1.
void ApplyDeadZone(float& x, float& y) {
    float m = std::sqrt(x * x + y * y);
    if (m <= kDeadZone) {
        x = y = 0;
        return;
    }
    // For (0.36, 0.48) m is 0.6, scaled is 0.4 / 0.8 = 0.5 and the result is (0.3, 0.4), in the
    // same direction. The min caps corners beyond length 1: (1, 1) becomes about (0.71, 0.71).
    float scaled = std::min((m - kDeadZone) / (1.0f - kDeadZone), 1.0f);
    x *= scaled / m;
    y *= scaled / m;
}

// Takes a device index, which can change as devices come and go; the pad is stored under the
// instance id, which stays fixed while connected and is what the removed event carries.
void OpenController(int deviceIndex) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    Pad& p = PadFor(id);
    // SDL also announces controllers present at start, so Init and the added event can both bring
    // the same one here.
    if (p.controller) {
        SDL_GameControllerClose(gc);  // already ours; Open only added a reference
        return;
    }
    p.controller = gc;
    const char* name = SDL_GameControllerName(gc);
    Log::Info(std::string("input: controller connected: ") + (name ? name : "unnamed"));
}

void CloseController(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it == S().pads.end()) return;
    // Must come before the erase, which loses the slot; otherwise keys held on the unplugged
    // controller would stay down.
    ReleaseSource(1 + it->second.slot);
    if (it->second.controller) {
        SDL_GameControllerClose(it->second.controller);
        Log::Info("input: controller disconnected");
    }
    S().pads.erase(it);
    FeedSticks();
}

KeyCode PadButtonKey(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::JoystickA;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::JoystickB;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::JoystickX;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::JoystickY;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::JoystickStart;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::JoystickBack;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Opens the first accelerometer that works, trying the next if one fails, and then reports the
// device as a handheld. With one already open it does nothing.
void OpenAccelerometer() {
    if (S().accel || !SDL_WasInit(SDL_INIT_SENSOR)) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) {
            S().accel = s;
            S().accelId = SDL_SensorGetInstanceID(s);
            Input::FeedDeviceType(DeviceType::Handheld);
            Log::Info("input: accelerometer opened");
            return;
        }
    }
}

bool HandleKey(const SDL_KeyboardEvent& k) {
    // The key is already held, and after ReleaseAll a repeat would press it again.
    if (k.repeat) return true;
    KeyCode key = FromScancode(k.keysym.scancode);
    if (key == KeyCode::None) key = FromKeycode(k.keysym.sym);
    Hold(key, kKeyboard, k.type == SDL_KEYDOWN);
    return true;
}

bool HandleFinger(const SDL_TouchFingerEvent& f, uint32_t type) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return true;  // made by SDL from the mouse
    State& s = S();
    if (type == SDL_FINGERDOWN && !s.fingerDown) {
        s.fingerDown = true;
        s.finger = f.fingerId;
    } else if (!s.fingerDown || f.fingerId != s.finger) {
        return true;  // only the first finger is the pointer
    }
    // Touch coordinates run from 0 to 1 with y downwards. The position is fed before the button,
    // so the press happens where the finger is and not at the previous point.
    Input::FeedPointer({f.x * static_cast<float>(Screen::width),
                        (1.0f - f.y) * static_cast<float>(Screen::height)});
    if (type == SDL_FINGERDOWN) Input::FeedMouseButton(0, true);
    if (type == SDL_FINGERUP) {
        Input::FeedMouseButton(0, false);
        s.fingerDown = false;
    }
    return true;
}

}  // namespace

// A device lying flat with its face up reports about (0, 0, 9.81), which becomes (0, 0, -1).
Vector3 AccelerationFromSensor(const float metresPerSecond2[3]) {
    // The sensor reports the push that holds the device up; the engine reports gravity.
    return Vector3(-metresPerSecond2[0], -metresPerSecond2[1], -metresPerSecond2[2]) /
           SDL_STANDARD_GRAVITY;
}

// Builds a gravity vector of length 1. The centre gives (0, 0, -1); the middle of the right edge
// gives x = 0.5 and z = -sqrt(0.75), about -0.87. A size of zero counts as flat, which avoids the
// division.
Vector3 TiltForPointer(const Vector2& pointer, float w, float h) {
    if (w <= 0 || h <= 0) return {0, 0, -1};
    float nx = std::clamp(pointer.x / w * 2.0f - 1.0f, -1.0f, 1.0f);
    float ny = std::clamp(pointer.y / h * 2.0f - 1.0f, -1.0f, 1.0f);
    float x = nx * kTiltRange, y = ny * kTiltRange;
    return {x, y, -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y))};
}

void Init() {
    State& s = S();
    // Set before the subsystems start, so that SDL does not also list the accelerometer as a
    // joystick.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    for (uint32_t sys :
         {static_cast<uint32_t>(SDL_INIT_GAMECONTROLLER), static_cast<uint32_t>(SDL_INIT_SENSOR)}) {
        // A subsystem already running is not recorded, so Shutdown quits just what Init started. A
        // failure is logged and does not stop the rest.
        if (SDL_WasInit(sys) || (s.subsystems & sys)) continue;
        if (SDL_InitSubSystem(sys) == 0) {
            s.subsystems |= sys;
        } else {
            Log::Warning(std::string("input: ") +
                         (sys == SDL_INIT_SENSOR ? "sensors" : "game controllers") +
                         " unavailable: " + SDL_GetError());
        }
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    OpenAccelerometer();
}

bool HandleEvent(const SDL_Event& e) {
    State& s = S();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return HandleKey(e.key);

        case SDL_MOUSEMOTION:
            // Made by SDL from a touch; HandleFinger deals with the touch itself, so taking both
            // would report it twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            MovePointer(ToScreen(e.motion.windowID, static_cast<float>(e.motion.x),
                                 static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            MovePointer(ToScreen(e.button.windowID, static_cast<float>(e.button.x),
                                 static_cast<float>(e.button.y)));
            int b = MouseButtonIndex(e.button.button);
            if (b >= 0) Input::FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::FeedScroll(
                {sign * static_cast<float>(e.wheel.x), sign * static_cast<float>(e.wheel.y)});
            return true;
        }

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return HandleFinger(e.tfinger, e.type);

        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return true;
            Pad& p = PadFor(e.caxis.which);
            // The dead zone is radial, so it works on both raw axes together.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                p.rawX = v;
            else
                p.rawY = -v;  // SDL's y grows downwards
            // Starts again from the raw values, since running the dead zone over already scaled
            // ones would shrink them with each event.
            p.x = p.rawX;
            p.y = p.rawY;
            ApplyDeadZone(p.x, p.y);
            FeedSticks();
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& p = PadFor(e.cbutton.which);
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            KeyCode key = PadButtonKey(e.cbutton.button);
            Hold(key, 1 + p.slot, down);
            // Start also counts as Escape, and thus as the back key; its release has to lift both
            // holds.
            if (key == KeyCode::JoystickStart) Hold(KeyCode::Escape, 1 + p.slot, down);
            return true;
        }

        case SDL_SENSORUPDATE:
            if (!s.accel || e.sensor.which != s.accelId) return false;
            Input::FeedAcceleration(AccelerationFromSensor(e.sensor.data));
            return true;

        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            // Releases that happen while another window has the focus may not reach this one, so
            // everything is let go now.
            ReleaseAll();
            // The raw values go too, or the next event for one axis would bring back the old value
            // of the other.
            for (auto& [id, p] : s.pads) p.x = p.y = p.rawX = p.rawY = 0;
            FeedSticks();
            return true;

        default:
            return false;
    }
}

void Shutdown() {
    State& s = S();
    // Order matters: releases first, then devices, then the subsystems they belong to. The fields
    // are cleared so that a repeated call closes nothing twice and Init can run again.
    ReleaseAll();
    for (auto& [id, p] : s.pads)
        if (p.controller) SDL_GameControllerClose(p.controller);
    s.pads.clear();
    FeedSticks();
    if (s.accel) SDL_SensorClose(s.accel);
    s.accel = nullptr;
    s.accelId = -1;
    if (s.subsystems) SDL_QuitSubSystem(s.subsystems);
    s.subsystems = 0;
}

// Turning it off goes back to a flat desktop only without a real accelerometer; with one, the
// device stays a handheld and the next sensor event sets the tilt.
void SetTiltFromMouse(bool on) {
    S().tiltFromMouse = on;
    if (on) {
        // Flat until the mouse moves: the pointer may not have been seen yet.
        Input::FeedDeviceType(DeviceType::Handheld);
        Input::FeedAcceleration({0, 0, -1});
    } else if (!S().accel) {
        Input::FeedDeviceType(DeviceType::Desktop);
        Input::FeedAcceleration({0, 0, -1});
    }
}

bool TiltFromMouse() {
    return S().tiltFromMouse;
}
// Pads known only from their events have no opened controller and are not counted.
int ControllerCount() {
    int n = 0;
    for (auto& [id, p] : S().pads) n += p.controller != nullptr;
    return n;
}
bool HasAccelerometer() {
    return S().accel != nullptr;
}

}  // namespace vx::SdlInput
