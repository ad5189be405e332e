#pragma once
// What the game reads of the player's devices: the accelerometer (in g), the device
// type, the named axes "Horizontal" and "Vertical", keys, the button "Fire1", the back
// key and the pointer. Sources (SDL in the window host, the scenario runner, tests)
// write through the Feed functions; the engine's input phase turns what they wrote into
// this frame's down and up edges, so a press between two frames is never lost.
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace vx {

enum class DeviceType { Desktop, Handheld };

enum class KeyCode {
    None,
    Escape,
    Backspace,
    Return,
    Space,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    // Gamepad buttons, reported as keys.
    JoystickA,
    JoystickB,
    JoystickX,
    JoystickY,
    JoystickStart,
    JoystickBack,
    Count
};

// "escape", "up", "w", "f11", "joystick a" ... as in scripts; None when unknown.
KeyCode KeyFromName(std::string_view name);
const char* KeyName(KeyCode key);

class Input {
public:
    // --- reading (game code)
    static Vector3 acceleration();
    static DeviceType deviceType();
    // Smoothed like an engine's virtual axis for keys (ramps at 3 units a second); the
    // gamepad stick adds its raw value; a scripted value replaces both. Unknown names read 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Escape on a desktop and the back button of a handheld (both map to Escape);
    // Backspace and the gamepad's B count as well.
    static bool BackKeyDown();
    // A platform screen over the game (a service's own screen) takes the back key while it
    // shows: BackKeyDown() reads false until every hold is released, and the holder reads
    // the key with HeldBackKeyDown().
    static void HoldBackKey(bool hold);
    static bool HeldBackKeyDown();
    static bool GetButton(std::string_view name);  // "Fire1": left mouse, Return, gamepad A
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool anyKeyDown();
    // Pointer in screen pixels, origin at the lower left.
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();

    // --- feeding (sources)
    static void FeedAcceleration(const Vector3& g);
    static void FeedDeviceType(DeviceType type);
    static void FeedKey(KeyCode key, bool down);
    // Down for one frame, released at the next.
    static void PressKey(KeyCode key);
    static void FeedStick(float x, float y);  // gamepad left stick, dead zone applied by the source
    // Replace an axis by a script ("Horizontal" or "Vertical"); ClearScriptedAxes ends it.
    static void FeedScriptedAxis(std::string_view name, float value);
    static void ClearScriptedAxes();
    static void FeedPointer(const Vector2& position);
    static void FeedMouseButton(int button, bool down);
    static void FeedScroll(const Vector2& delta);

    // Called by the engine's input phase (registered on first use) and by tests.
    static void BeginFrame(float unscaledDelta);
    static void Reset();
};

}  // namespace vx
