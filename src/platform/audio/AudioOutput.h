#pragma once
// Where the sound goes: OpenAL Soft, opened when the first clip with samples plays (or on
// Open). The audio sources' logical state (isPlaying on the engine's real-time clock) is
// what the game reads; this is only what a person hears.
//
// Modes:
//   Auto      the system's default device; where there is none (CI, no sound server),
//             OpenAL's loopback device, which mixes into nothing. Logs one line either way.
//   Device    the default device only; silent (one log line) when it cannot open.
//   Loopback  the loopback device: nothing is mixed until RenderLoopback asks (tests).
//   Off       no output at all.
// The environment variable VEXOL_AUDIO=auto|device|loopback|null|off overrides the mode
// (null is loopback). Nothing here ever throws, crashes or blocks on a missing device.
//
// Main thread only, like the rest of the engine.
#include <string>

namespace vx::AudioOutput {

enum class Mode { Auto, Device, Loopback, Off };

// Closes the output if open; the next sound opens it in the new mode.
void SetMode(Mode mode);
// The mode in force, after VEXOL_AUDIO.
Mode GetMode();
// Opens now (hosts call it at start-up so the first sound does not pay for it). False when
// running silent.
bool Open();
bool IsOpen();
bool IsLoopback();
std::string DeviceName();  // empty when closed
// Stops every voice and releases the device; sources keep their logical state.
void Close();

// Loopback only: mixes `frames` stereo frames of 32-bit float at kRate into out
// (2 × frames floats). False when the output is not a loopback device.
constexpr int kRate = 44100;
bool RenderLoopback(float* out, int frames);

// The listener's gain over every source, 0..1.
void SetMasterVolume(float volume);
float MasterVolume();

struct Stats {
    int voices = 0;       // OpenAL sources made
    int voicesInUse = 0;  // attached to an audio source or a one-shot
    int buffers = 0;      // clips uploaded
};
Stats GetStats();

}  // namespace vx::AudioOutput
