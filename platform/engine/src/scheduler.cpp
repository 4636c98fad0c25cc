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
        info_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = h;
    info_[index].owner = &owner;
    info_[index].name = std::move(name);
    s.cancelled = false;
    owner.routines_.push_back(index);
    ++live_;
    run(index, world_.time().time);
}

void Scheduler::run(Routine::Handle h, std::uint32_t index, std::uint32_t generation, double now) {
    slots_[index].running = true;
    h.resume();
    Slot& s = slots_[index];  // slots_ may have grown while the routine ran
    s.running = false;
    // A step that threw ends at its final suspend point too, so done() covers faults.
    if (h.done() || s.cancelled) [[unlikely]] {
        ended(index);
        return;
    }
    const double wait = h.promise().waitSeconds;
    // A wait too short to tell from "now" is a wait for the next frame; so a
    // timed entry is never due in the frame that made it, and can go straight
    // into the heap even while the heap is being drained.
    if (wait <= kEpsilon) {
        next_.push_back({h, index, generation});
    } else {
        timed_.push_back(Timed{now + wait, order_++, index, generation});
        std::push_heap(timed_.begin(), timed_.end(), later);
    }
}

void Scheduler::ended(std::uint32_t index) {
    Slot& s = slots_[index];
    if (auto error = s.handle.promise().error) {
        const std::string what = "routine '" + info_[index].name + "'";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            world_.reportFault(*info_[index].owner, what, e.what());
        } catch (...) {
            world_.reportFault(*info_[index].owner, what, "unknown error");
        }
    }
    finish(index);
}

void Scheduler::finish(std::uint32_t index) {
    Slot& s = slots_[index];
    s.handle.destroy();
    s.handle = {};
    ++s.generation;
    auto& list = info_[index].owner->routines_;
    auto it = std::find(list.begin(), list.end(), index);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    info_[index].owner = nullptr;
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
        if (info_[index].name == name && !slots_[index].cancelled) cancel(index);
    }
}

void Scheduler::resumeDue(double now) {
    for (const Next& n : due_)
        if (slots_[n.slot].generation == n.generation) run(n.handle, n.slot, n.generation, now);
    due_.clear();

    while (!timed_.empty() && timed_.front().deadline <= now + kEpsilon) {
        std::pop_heap(timed_.begin(), timed_.end(), later);
        const Timed t = timed_.back();
        timed_.pop_back();
        if (current(t.slot, t.generation)) run(slots_[t.slot].handle, t.slot, t.generation, now);
    }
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
