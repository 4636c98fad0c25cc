#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine Typer::type() {
//       for (char c : text) { label->text += c; co_await engine::waitSeconds(pause); }
//   }
//   startRoutine("type", type());
//
// Starting one runs its first step at once, inside the start call. Waits count
// scaled game time; a wait of 0 (or nextFrame()) resumes on the next frame, and
// nothing else advances while the time scale is 0. A routine ends when its
// component's object is hidden or removed, when its scene is replaced, or when
// the component stops it.
#include "port/coroutine.h"

#include <exception>
#include <utility>

namespace engine {

class Routine {
public:
    struct promise_type {
        double waitSeconds = 0.0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

// Resume after `seconds` of scaled game time (read now).
inline Wait waitSeconds(double seconds) { return Wait{seconds}; }
// Resume on the next frame, whatever the time scale.
inline Wait nextFrame() { return Wait{0.0}; }

}  // namespace engine
