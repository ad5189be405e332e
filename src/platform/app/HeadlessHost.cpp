/*
 * Turns durations into whole frames of fixed length and steps the engine through them one at a
 * time, counting each frame.
 */
#include "platform/app/HeadlessHost.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace vx {

void HeadlessHost::Step() {
    Engine::Get().Frame(frame_);
    ++framesRun_;
}

long HeadlessHost::FramesFor(double realSeconds) const {
    return static_cast<long>(std::llround(realSeconds / frame_));
}

void HeadlessHost::RunFrames(long frames) {
    for (long i = 0; i < frames; ++i) Step();
}

bool HeadlessHost::RunGameSeconds(double seconds, double maxRealSeconds) {
    // The tiny slack absorbs rounding in the summed frame times, which could otherwise cost one
    // extra frame.
    double target = Time::time + seconds - 1e-9;
    long cap = FramesFor(maxRealSeconds);
    for (long i = 0; i < cap && Time::time < target; ++i) Step();
    return Time::time >= target;
}

void HeadlessHost::RunRealSeconds(double seconds) {
    RunFrames(FramesFor(seconds));
}

}  // namespace vx
