#pragma once
// The engine's two clocks. Game time follows timeScale; real time does not.
// Fields are written by the frame loop only; game code reads them and sets timeScale.
#include <cstdint>

namespace vx {

struct Time {
    static inline float timeScale = 1.0f;
    // Game-time length of this frame (fixedDeltaTime inside FixedUpdate and physics).
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    // This frame's real time and time scale exactly as the frame loop took them (replays
    // record them to run the same frames again).
    static inline double realDeltaTime = 0.0;
    static inline float frameTimeScale = 1.0f;
    static inline float fixedDeltaTime = 0.02f;
    // Largest game-time step one frame may take; a long stall does not make physics explode.
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline double time = 0.0;          // game seconds since start
    static inline double fixedTime = 0.0;     // game time of the last fixed step
    static inline double unscaledTime = 0.0;  // real seconds since start (frame start)
    static inline double realtimeSinceStartup = 0.0;
    static inline int64_t frameCount = 0;
    static inline int64_t fixedStepCount = 0;
    static inline bool inFixedTimeStep = false;

    static void ResetClocks() {
        timeScale = 1.0f;
        deltaTime = unscaledDeltaTime = 0.0f;
        realDeltaTime = 0.0;
        frameTimeScale = 1.0f;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        time = fixedTime = unscaledTime = realtimeSinceStartup = 0.0;
        frameCount = fixedStepCount = 0;
        inFixedTimeStep = false;
    }
};

}  // namespace vx
