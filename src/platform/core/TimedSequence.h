#pragma once
// TimedSequence: a coroutine that a component runs over several frames.
//
//   TimedSequence CountIn::StartCountIn() {
//       co_await WaitForRealSeconds(0.5f);
//       ...
//   }
//   StartSequence(StartCountIn());
//
// A sequence runs at once up to its first wait. Waits: game seconds (stand still at
// time scale 0), real seconds, the next frame, the end of this frame, the next fixed
// step, a condition, or another sequence (which runs inside this one). Every wait
// lasts at least until the engine's next resume point, never zero frames.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace vx {

enum class WaitKind {
    None,
    GameSeconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    FixedStep,
    Until,
    Child
};

struct SequenceRecord;

class TimedSequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;
        int64_t mark = 0;  // frame or fixed-step count when the wait began
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> parent;  // the sequence that awaits this one
        std::coroutine_handle<promise_type> child;
        bool done = false;

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : h_(h) {}
    TimedSequence(TimedSequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    TimedSequence& operator=(TimedSequence&& o) noexcept;
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence();

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

    // co_await another sequence: it runs now, and this one goes on when it ends.
    bool await_ready() const noexcept { return !h_; }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() noexcept {}

private:
    Handle h_;
};

namespace detail {
void BeginWait(TimedSequence::promise_type& p, WaitKind kind, double until);
double GameNow();
double RealNow();
}  // namespace detail

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::GameSeconds, detail::GameNow() + seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
    explicit WaitForRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::RealSeconds, detail::RealNow() + seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const {
        detail::BeginWait(h.promise(), WaitKind::FixedStep, 0);
    }
    void await_resume() const noexcept {}
};

// Checked at each frame's resume point.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(TimedSequence::Handle h) const {
        h.promise().condition = condition;
        detail::BeginWait(h.promise(), WaitKind::Until, 0);
    }
    void await_resume() const noexcept {}
};

// Identifies a started sequence so it can be stopped alone.
struct SequenceId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace vx
