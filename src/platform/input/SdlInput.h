#pragma once
// The window host's input source: turns SDL events into the Input model's Feed calls.
//
//   keyboard     arrows and WASD as keys (the Input model derives "Horizontal" and
//                "Vertical"), Escape and Backspace (the back key), Return, Space, Tab,
//                letters (by key position, so WASD stays WASD on any layout), digits,
//                F1..F12, shifts and controls; key repeats are ignored.
//   mouse        the pointer (origin lower left, in drawable pixels: the host keeps
//                Screen::width/height at the drawable size), buttons 0 left, 1 right,
//                2 middle, the wheel as scroll.
//   touch        the first finger is the pointer and mouse button 0; SDL's mouse events
//                synthesized from touches are ignored so a tap counts once.
//   controllers  opened on connect, closed on disconnect. Left stick: FeedStick with a
//                radial dead zone of 0.2, rescaled to 0..1 beyond it, y up. A is
//                "joystick a" (also Fire1), B is "joystick b" (the back key), Start is
//                "joystick start" and holds Escape too (pause goes through the back key),
//                Back is "joystick back", X and Y as such, the d-pad holds the arrow keys.
//   sensors      the first accelerometer found is opened; its readings (m/s², pointing
//                away from the earth) become g in the engine's convention (flat, face up,
//                reads (0, 0, -1)), and the device type becomes handheld.
//   mouse tilt   SetTiltFromMouse(true) (`--tilt mouse`): the mouse position feeds the
//                accelerometer, the centre of the window is flat and its edges are ±0.5 g
//                (right edge: x +0.5, top edge: y +0.5), and the device type is handheld.
//
// A key held by several sources (Escape by the keyboard and Start, an arrow by the
// keyboard and the d-pad) is released only when the last of them lets go. Losing the
// window's focus releases everything held.
//
// Main thread only. The host owns SDL_Init/SDL_Quit; Init opens the controller and sensor
// subsystems it needs on top (SDL_InitSubSystem), and tolerates their absence.

#include "platform/core/Math.h"

union SDL_Event;

namespace vx::SdlInput {

// Opens the controllers and the accelerometer present now. Safe to call again.
void Init();
// Feeds one event to the Input model. Returns true when the event was an input event
// (key, mouse, touch, controller, sensor, focus loss), false otherwise.
bool HandleEvent(const SDL_Event& event);
// Closes what Init and the device events opened and releases every held key.
void Shutdown();

void SetTiltFromMouse(bool on);
bool TiltFromMouse();

// An accelerometer reading in m/s² (SDL's axes and sign) as the engine's g.
Vector3 AccelerationFromSensor(const float metresPerSecond2[3]);
// Tilt in g for a pointer at (x, y) in a w×h screen, origin lower left (mouse tilt).
Vector3 TiltForPointer(const Vector2& pointer, float w, float h);

// Open controllers and whether an accelerometer is open (for the host's status line and
// tests).
int ControllerCount();
bool HasAccelerometer();

}  // namespace vx::SdlInput
