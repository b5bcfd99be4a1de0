#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

// A timed wait sequence owned by a component: a member function returning Routine and started
// with Component::startRoutine. It runs synchronously to its first wait; the owner's scene
// resumes it on the main loop when the wait is over.
class Routine {
public:
    enum class WaitKind { None, Seconds, RealSeconds, NextFrame, Until };
    struct Wait {
        WaitKind kind = WaitKind::None;
        double duration = 0;          // for the timed kinds
        std::function<bool()> until;  // for Until
        // Filled by the scheduler when it takes the wait: absolute deadline and frame of arming.
        bool armed = false;
        double deadline = 0;
        long frame = 0;
    };

    struct promise_type {
        Wait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    bool done() const { return !h_ || h_.done(); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    Routine::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits: game time (scaled, stands still while the time scale is 0), real time, one frame,
// or until a condition holds (checked once a frame), e.g. a pending request being done.
inline detail::WaitAwaiter seconds(double t) { return {{Routine::WaitKind::Seconds, t, {}}}; }
inline detail::WaitAwaiter realSeconds(double t) { return {{Routine::WaitKind::RealSeconds, t, {}}}; }
inline detail::WaitAwaiter nextFrame() { return {{Routine::WaitKind::NextFrame, 0, {}}}; }
inline detail::WaitAwaiter waitUntil(std::function<bool()> cond) {
    return {{Routine::WaitKind::Until, 0, std::move(cond)}};
}
// Any request object with `bool done() const`, kept alive by the wait.
template <class Request>
detail::WaitAwaiter waitFor(std::shared_ptr<Request> request) {
    return waitUntil([request] { return request->done(); });
}
