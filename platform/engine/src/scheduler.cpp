#include "engine/scheduler.h"

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <algorithm>

namespace engine {

namespace {
// Game time is summed from float-ish frame steps; a deadline this close counts as reached.
constexpr double kEpsilon = 1e-6;
}

Scheduler::Scheduler(World& world) : world_(world) {}

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if (s.handle) s.handle.destroy();
}

void Scheduler::start(Component& owner, std::string name, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.object().activeInHierarchy()) {
        world_.log().warning("Routine '" + name + "' not started: " + owner.describe() + " is inactive");
        h.destroy();
        return;
    }
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.owner = &owner;
    s.name = std::move(name);
    s.cancelled = false;
    owner.routines_.push_back(index);
    ++live_;
    run(index, world_.time().time);
}

void Scheduler::run(std::uint32_t index, double now) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].running = true;
    h.promise().waitSeconds = 0.0;
    h.resume();
    Slot& s = slots_[index];  // slots_ may have grown while the routine ran
    s.running = false;
    if (auto error = h.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            world_.reportFault(*s.owner, ("routine '" + s.name + "'").c_str(), e.what());
        } catch (...) {
            world_.reportFault(*s.owner, ("routine '" + s.name + "'").c_str(), "unknown error");
        }
        finish(index);
        return;
    }
    if (h.done() || s.cancelled) {
        finish(index);
        return;
    }
    const double wait = h.promise().waitSeconds;
    if (wait <= 0.0) {
        next_.push_back({index, s.generation});
    } else {
        const Timed t{now + wait, order_++, index, s.generation};
        if (resuming_) {
            timedIncoming_.push_back(t);
        } else {
            timed_.push_back(t);
            std::push_heap(timed_.begin(), timed_.end(), later);
        }
    }
}

void Scheduler::finish(std::uint32_t index) {
    Slot& s = slots_[index];
    s.handle.destroy();
    s.handle = {};
    ++s.generation;
    auto& list = s.owner->routines_;
    auto it = std::find(list.begin(), list.end(), index);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    s.owner = nullptr;
    freeSlots_.push_back(index);
    --live_;
    ++staleTimed_;  // it may still sit in the heap; counted for compaction
}

void Scheduler::cancel(std::uint32_t index) {
    if (slots_[index].running)
        slots_[index].cancelled = true;  // ends when its current step returns
    else
        finish(index);
}

void Scheduler::stopAll(Component& owner) {
    // Copy: finishing edits the owner's list.
    for (std::size_t i = owner.routines_.size(); i-- > 0;) {
        if (i >= owner.routines_.size()) continue;
        const std::uint32_t index = owner.routines_[i];
        if (!slots_[index].cancelled) cancel(index);
    }
}

void Scheduler::stop(Component& owner, std::string_view name) {
    for (std::size_t i = owner.routines_.size(); i-- > 0;) {
        if (i >= owner.routines_.size()) continue;
        const std::uint32_t index = owner.routines_[i];
        if (slots_[index].name == name && !slots_[index].cancelled) cancel(index);
    }
}

void Scheduler::resumeDue(double now) {
    resuming_ = true;
    // Next-frame waits: the list is swapped out first, so a routine that waits
    // again lands in the fresh list and runs next frame, not now.
    nextScratch_.swap(next_);
    for (const Next& n : nextScratch_)
        if (current(n.slot, n.generation)) run(n.slot, now);
    nextScratch_.clear();

    while (!timed_.empty() && timed_.front().deadline <= now + kEpsilon) {
        std::pop_heap(timed_.begin(), timed_.end(), later);
        const Timed t = timed_.back();
        timed_.pop_back();
        if (current(t.slot, t.generation)) run(t.slot, now);
    }
    resuming_ = false;
    for (const Timed& t : timedIncoming_) {
        timed_.push_back(t);
        std::push_heap(timed_.begin(), timed_.end(), later);
    }
    timedIncoming_.clear();
    if (staleTimed_ > 64 && staleTimed_ > timed_.size() / 2) dropStaleTimed();
}

void Scheduler::dropStaleTimed() {
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(),
                                [this](const Timed& t) { return !current(t.slot, t.generation); }),
                 timed_.end());
    std::make_heap(timed_.begin(), timed_.end(), later);
    staleTimed_ = 0;
}

} // namespace engine
