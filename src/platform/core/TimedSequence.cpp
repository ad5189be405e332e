/*
 * Passes control between nested coroutines and records what each one waits for. Awaiting a
 * sequence links parent and child and jumps straight into the child; the child's final suspend
 * unlinks them and jumps straight back. A TimedSequence owns its coroutine frame and destroys it
 * unless release() has handed it over.
 */
#include "platform/core/TimedSequence.h"

#include <exception>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace vx {

std::coroutine_handle<> TimedSequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    p.wait = WaitKind::None;
    if (p.parent) {
        promise_type& pp = p.parent.promise();
        pp.child = nullptr;
        pp.wait = WaitKind::None;
        return p.parent;
    }
    // Without a parent, control goes back to whoever resumed the sequence, and the finished frame
    // stays suspended until it is destroyed.
    return std::noop_coroutine();
}

void TimedSequence::promise_type::unhandled_exception() {
    // The exception goes no further: after the log entry the sequence reaches its final suspend,
    // so a waiting parent resumes as after a normal end.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("sequence ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("sequence ended by an exception");
    }
}

TimedSequence& TimedSequence::operator=(TimedSequence&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

TimedSequence::~TimedSequence() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> TimedSequence::await_suspend(Handle parent) {
    h_.promise().parent = parent;
    parent.promise().child = h_;
    parent.promise().wait = WaitKind::Child;
    return h_;  // run the child now
}

namespace detail {

void BeginWait(TimedSequence::promise_type& p, WaitKind kind, double until) {
    p.wait = kind;
    p.until = until;
    if (kind == WaitKind::FixedStep) {
        p.mark = Time::fixedStepCount;
    } else {
        p.mark = Time::frameCount;
    }
    // An end-of-frame wait begun during the end-of-frame step waits for the next frame.
    if (kind == WaitKind::EndOfFrame) p.until = Engine::Get().InEndOfFramePhase() ? 1.0 : 0.0;
}

double GameNow() {
    return Time::time;
}
double RealNow() {
    return Time::realtimeSinceStartup;
}

}  // namespace detail
}  // namespace vx
