#pragma once
// A network's clock in real seconds and the actions waiting on it.
#include <cstdint>
#include <functional>
#include <vector>

namespace adnet {

class Timeline {
public:
    double now() const { return now_; }
    // Runs `action` once `delay` seconds have passed; at once (inside the call) when delay <= 0.
    void after(double delay, std::function<void()> action);
    // Moves the clock on and runs every action that came due, earliest first
    // (ties in the order they were scheduled). Does not allocate when nothing is due.
    void advance(double seconds);

private:
    struct Entry {
        double due;
        std::uint64_t order;
        std::function<void()> action;
    };
    double now_ = 0.0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace adnet
