/*
 * Keeps delayed actions in an unsorted list and, when the clock moves, searches it again for the
 * earliest due one after each run.
 */
#include "timeline.h"

namespace adnet {

void Timeline::after(double delay, std::function<void()> action) {
    if (delay <= 0.0) {
        action();
        return;
    }
    entries_.push_back({now_ + delay, nextOrder_++, std::move(action)});
}

void Timeline::advance(double seconds) {
    if (seconds > 0.0) now_ += seconds;
    for (;;) {
        std::size_t best = entries_.size();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.due > now_) continue;
            if (best == entries_.size() || e.due < entries_[best].due ||
                (e.due == entries_[best].due && e.order < entries_[best].order))
                best = i;
        }
        if (best == entries_.size()) return;
        // Taken out of the list before it runs, because the action may call after(), which can
        // reallocate entries_ and would leave best and references into it stale.
        std::function<void()> action = std::move(entries_[best].action);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(best));
        action();  // may schedule more
    }
}

}  // namespace adnet
