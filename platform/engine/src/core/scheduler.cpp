#include "engine/core/scheduler.h"

#include "engine/core/component.h"
#include "engine/services/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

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
    info_[index].ownerPlace = static_cast<std::uint32_t>(owner.routines_.size());
    info_[index].name = std::move(name);
    s.cancelled = false;
    owner.routines_.push_back(index);
    ++live_;
    run(index, world_.time().time);
}

// Inlined into the loops that resume: with file(), most of a resume's cost.
[[gnu::always_inline]] inline bool Scheduler::step(Routine::Handle h, std::uint32_t index) {
    slots_[index].running = true;
    h.resume();
    Slot& s = slots_[index];  // slots_ may have grown while the routine ran
    s.running = false;
    // A step that threw ends at its final suspend point too, so done() covers faults.
    if (h.done() || s.cancelled) [[unlikely]] {
        ended(index);
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline void Scheduler::file(Routine::Handle h, std::uint32_t index, std::uint32_t generation,
                                                   double now) {
    const double wait = h.promise().waitSeconds;
    // A wait too short to tell from "now" is a wait for the next frame; so a
    // timed entry is never due in the frame that made it.
    if (wait <= kEpsilon)
        next_.push_back({h, index, generation});
    else
        waiting_.push_back({{now + wait, order_++, h, index, generation}, wait});
}

std::uint16_t Scheduler::queueFor(double wait) {
    for (std::size_t q = 0; q < queues_.size(); ++q)
        if (queues_[q].wait == wait) return static_cast<std::uint16_t>(q);
    for (std::size_t q = 0; q < queues_.size(); ++q)
        if (queues_[q].empty()) {
            queues_[q].wait = wait;
            queues_[q].items.clear();
            queues_[q].head = 0;
            return static_cast<std::uint16_t>(q);
        }
    if (queues_.size() == kQueues) return kNoQueue;
    queues_.emplace_back().wait = wait;
    return static_cast<std::uint16_t>(queues_.size() - 1);
}

void Scheduler::placeWaiting() {
    for (const Waiting& w : waiting_) {
        const Timed& t = w.entry;
        Slot& s = slots_[t.slot];
        if (s.generation != t.generation || !s.handle) continue;  // stopped before it was placed
        ++timedCount_;
        if (s.queue >= queues_.size() || queues_[s.queue].wait != w.wait) s.queue = queueFor(w.wait);
        if (s.queue != kNoQueue) {
            std::vector<Timed>& items = queues_[s.queue].items;
            // Holds but for an entry made before ones that went straight into
            // the queue in the same frame: the heap takes those.
            if (items.empty() || !later(items.back(), t)) {
                items.push_back(t);
                continue;
            }
        }
        timed_.push_back(t);
        std::push_heap(timed_.begin(), timed_.end(), later);
    }
    waiting_.clear();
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
    // Out of the owner's list by its place there: the last one moves into it.
    auto& list = info_[index].owner->routines_;
    const std::uint32_t place = info_[index].ownerPlace;
    list[place] = list.back();
    info_[list[place]].ownerPlace = place;
    list.pop_back();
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

// Aligned to a cache line: where the linker puts it would otherwise move its
// loops across fetch boundaries and change a resume's cost by a tenth.
[[gnu::aligned(64)]] void Scheduler::resumeDue(double now) {
    for (const Next& n : due_)
        if (slots_[n.slot].generation == n.generation) run(n.handle, n.slot, n.generation, now);
    due_.clear();

    // Entries made while these run are due in a later frame (see file). They
    // wait in waiting_ until the next placing, but for those of a queue due
    // whole that wait as long again, which are written back into it: nothing
    // in the queues or the heap moves while their due entries resume. Each turn finds the source with
    // the earliest front and the earliest front among the others, then resumes
    // from that source up to it: sources are compared once per run of entries,
    // not once per entry, and a source due alone is drained with one
    // comparison an entry.
    placeWaiting();
    const double limit = now + kEpsilon;
    dueQueues_.clear();
    for (std::size_t q = 0; q < queues_.size(); ++q)
        if (!queues_[q].empty() && queues_[q].front().deadline <= limit) dueQueues_.push_back(static_cast<std::uint16_t>(q));
    constexpr std::size_t kHeap = kQueues;
    for (;;) {
        for (std::size_t i = 0; i < dueQueues_.size();) {
            const TimedQueue& queue = queues_[dueQueues_[i]];
            if (!queue.empty() && queue.front().deadline <= limit) {
                ++i;
                continue;
            }
            dueQueues_[i] = dueQueues_.back();
            dueQueues_.pop_back();
        }
        const Timed* best = !timed_.empty() && timed_.front().deadline <= limit ? &timed_.front() : nullptr;
        const Timed* second = nullptr;
        std::size_t from = kHeap;
        for (std::size_t i = 0; i < dueQueues_.size(); ++i) {
            const Timed& front = queues_[dueQueues_[i]].front();
            if (!best || later(*best, front)) {
                second = best;
                best = &front;
                from = dueQueues_[i];
            } else if (!second || later(*second, front)) {
                second = &front;
            }
        }
        if (!best) break;
        const Timed bound = second ? *second : Timed{limit, ~std::uint64_t{0}, {}, 0, 0};
        if (from == kHeap) {
            while (!timed_.empty() && !later(timed_.front(), bound)) {
                std::pop_heap(timed_.begin(), timed_.end(), later);
                const Timed t = timed_.back();
                timed_.pop_back();
                --timedCount_;
                if (slots_[t.slot].generation == t.generation) run(t.handle, t.slot, t.generation, now);
            }
            continue;
        }
        // A queue stands in the order its entries are due, so the run's end
        // is found by looking at its back, or by halving when some stay.
        TimedQueue& queue = queues_[from];
        const Timed* t = queue.items.data() + queue.head;
        const Timed* last = queue.items.data() + queue.items.size();
        const Timed* end =
            !later(last[-1], bound) ? last : std::partition_point(t, last, [&](const Timed& e) { return !later(e, bound); });
        timedCount_ -= static_cast<std::size_t>(end - t);
        if (end != last) {
            // Some of the queue stays: the run resumes in place, and the waits
            // it starts are placed after it.
            queue.head = static_cast<std::size_t>(end - queue.items.data());
            for (; t != end; ++t) {
                if (slots_[t->slot].generation == t->generation) run(t->handle, t->slot, t->generation, now);
            }
            continue;
        }
        // All of the queue is due (the usual case): its entries move out to
        // resume, and those that wait as long again are written back over the
        // ones already resumed (never ahead of the one resuming), then become
        // the queue. Nothing else writes to drained_ or to this queue meanwhile.
        const std::size_t first = queue.head;
        drained_.swap(queue.items);
        queue.head = 0;
        const double wait = queue.wait;
        Timed* out = drained_.data();
        for (const Timed *it = drained_.data() + first, *stop = drained_.data() + drained_.size(); it != stop; ++it) {
            const Timed e = *it;
            if (slots_[e.slot].generation != e.generation || !step(e.handle, e.slot)) continue;
            if (e.handle.promise().waitSeconds == wait)
                *out++ = {now + wait, order_++, e.handle, e.slot, e.generation};  // its slot already names this queue
            else
                file(e.handle, e.slot, e.generation, now);
        }
        drained_.resize(static_cast<std::size_t>(out - drained_.data()));
        timedCount_ += drained_.size();
        drained_.swap(queue.items);
        drained_.clear();
    }
    placeWaiting();
    for (TimedQueue& queue : queues_)
        if (queue.head > 1024 && queue.head * 2 > queue.items.size()) {
            queue.items.erase(queue.items.begin(), queue.items.begin() + static_cast<std::ptrdiff_t>(queue.head));
            queue.head = 0;
        }
    if (staleTimed_ > 64 && staleTimed_ > timedCount_ / 2) dropStaleTimed();
}

void Scheduler::dropStaleTimed() {
    auto stale = [this](const Timed& t) { return !current(t.slot, t.generation); };
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), stale), timed_.end());
    std::make_heap(timed_.begin(), timed_.end(), later);
    timedCount_ = timed_.size();
    for (TimedQueue& queue : queues_) {
        queue.items.erase(queue.items.begin(), queue.items.begin() + static_cast<std::ptrdiff_t>(queue.head));
        queue.head = 0;
        queue.items.erase(std::remove_if(queue.items.begin(), queue.items.end(), stale), queue.items.end());
        timedCount_ += queue.items.size();
    }
    staleTimed_ = 0;
}

} // namespace engine
