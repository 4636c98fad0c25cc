#include "engine/core/scheduler.h"

#include "engine/core/component.h"
#include "engine/services/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const std::uint32_t index = slots_.add();
    if (index == info_.size()) info_.emplace_back();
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
    if (wait <= kEpsilon) next_.push_back({h, index, generation});
    else waiting_.push_back({{now + wait, order_++, h, index, generation}, wait});
}

std::size_t Scheduler::waitHash(double wait) {
    std::uint64_t bits;  // memcpy, not bit_cast: the browser build's library lacks it
    std::memcpy(&bits, &wait, sizeof bits);
    return static_cast<std::size_t>((bits * 0x9e3779b97f4a7c15ull) >> 58);
}

void Scheduler::listEmpty(std::uint16_t q) {
    if (queues_[q].listedEmpty) return;
    queues_[q].listedEmpty = true;
    emptyQueues_.push_back(q);
}

// One look-up, not a search of the queues: with a crowd whose every routine
// draws its own wait, almost every wait asks and almost none finds one.
std::uint16_t Scheduler::queueFor(double wait) {
    std::uint8_t& kept = queueByWait_[waitHash(wait)];
    if (kept && queues_[kept - 1].wait == wait) return static_cast<std::uint16_t>(kept - 1);
    std::uint16_t q = kNoQueue;
    if (queues_.size() < kQueues) {
        q = static_cast<std::uint16_t>(queues_.size());
        queues_.emplace_back();
    }
    while (q == kNoQueue && !emptyQueues_.empty()) {
        const std::uint16_t e = emptyQueues_.back();
        emptyQueues_.pop_back();
        queues_[e].listedEmpty = false;
        if (queues_[e].empty()) q = e;
    }
    if (q == kNoQueue) return kNoQueue;
    TimedQueue& queue = queues_[q];
    if (std::uint8_t& old = queueByWait_[waitHash(queue.wait)]; old == q + 1) old = 0;
    queue.wait = wait;
    queue.items.clear();
    queue.head = 0;
    kept = static_cast<std::uint8_t>(q + 1);
    return q;
}

// --- the wheel ----------------------------------------------------------------------

Scheduler::Wheel::Wheel() : heads_(kSlots, kNone), tails_(kSlots, kNone) {}

std::int64_t Scheduler::Wheel::slotOf(double deadline) {
    const double s = std::floor(deadline * kPerSecond);
    if (!(s < 4e18)) return std::int64_t{4} << 60;  // never, in effect (NaN too)
    return s > 0 ? static_cast<std::int64_t>(s) : 0;
}

void Scheduler::Wheel::push(const Timed& t) {
    ++count_;
    const std::int64_t slot = slotOf(t.deadline);
    if (slot < cursor_) {  // its slot was taken already (a wait shorter than a slot): into the ready run
        roomInReady(1);
        ready_.insert(
            std::upper_bound(ready_.begin() + static_cast<std::ptrdiff_t>(readyHead_), ready_.end(), t, earlier), t);
        return;
    }
    if (slot >= cursor_ + static_cast<std::int64_t>(kSlots)) {
        if (far_.size() == far_.capacity()) far_.reserve(std::max(2 * far_.capacity(), count_ + 16));
        far_.push_back(t);
        std::push_heap(far_.begin(), far_.end(), later);
        return;
    }
    pushToSlot(static_cast<std::size_t>(slot) & (kSlots - 1), t);
}

// Block `n` back on the free chain, its entries no longer counted; the next block of its slot.
std::uint32_t Scheduler::Wheel::freeBlock(std::uint32_t n) {
    Block& b = blocks_[n];
    inSlots_ -= b.count;
    const std::uint32_t next = b.next;
    b.next = free_;
    free_ = n;
    return next;
}

void Scheduler::Wheel::pushToSlot(std::size_t s, const Timed& t) {
    ++inSlots_;
    const std::uint32_t tail = tails_[s];
    if (tail != kNone && blocks_[tail].count < blocks_[tail].entries.size()) {
        Block& b = blocks_[tail];
        b.entries[b.count++] = t;
        return;
    }
    std::uint32_t n = free_;
    if (n != kNone) {
        free_ = blocks_[n].next;
    } else {
        // A block holds at least one entry: room for one per entry there is
        // is room for good, so a steady crowd's frames allocate nothing.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max(2 * blocks_.capacity(), count_ + 16));
        n = static_cast<std::uint32_t>(blocks_.size());
        blocks_.emplace_back();
    }
    Block& b = blocks_[n];
    b.entries[0] = t;
    b.count = 1;
    b.next = kNone;
    if (tail == kNone) heads_[s] = n;
    else blocks_[tail].next = n;
    tails_[s] = n;
}

// The ready run holds the live entries taken and those resumed since it was
// last cut down to its live part (at most as many again): room for twice the
// entries there are is room for good.
void Scheduler::Wheel::roomInReady(std::size_t more) {
    if (ready_.size() + more > ready_.capacity())
        ready_.reserve(std::max({2 * ready_.capacity(), 2 * count_ + 64, ready_.size() + more}));
}

void Scheduler::Wheel::advance(double limit) {
    if (readyHead_ > 0 && readyHead_ * 2 >= ready_.size()) {
        ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyHead_));
        readyHead_ = 0;
    }
    const std::int64_t last = slotOf(limit);
    while (cursor_ <= last) {
        if (inSlots_ == 0) {  // nothing in the slots: straight to the heap's first, or to the end
            if (far_.empty()) {
                cursor_ = last + 1;
                break;
            }
            cursor_ = std::max(cursor_, std::min(last, slotOf(far_.front().deadline)));
        }
        take(cursor_++);
    }
}

void Scheduler::Wheel::take(std::int64_t slot) {
    const std::size_t first = ready_.size();
    const std::size_t s = static_cast<std::size_t>(slot) & (kSlots - 1);
    for (std::uint32_t n = heads_[s]; n != kNone;) {
        Block& b = blocks_[n];
        roomInReady(b.count);
        ready_.insert(ready_.end(), b.entries.begin(), b.entries.begin() + b.count);
        n = freeBlock(n);
    }
    heads_[s] = tails_[s] = kNone;
    while (!far_.empty() && slotOf(far_.front().deadline) <= slot) {
        roomInReady(1);
        std::pop_heap(far_.begin(), far_.end(), later);
        ready_.push_back(far_.back());
        far_.pop_back();
    }
    // Routines that wait from one frame to the next began their waits in the
    // order they are due again, so a slot is mostly in order already.
    const auto from = ready_.begin() + static_cast<std::ptrdiff_t>(first);
    if (!std::is_sorted(from, ready_.end(), earlier)) std::sort(from, ready_.end(), earlier);
}

template <class Stale>
void Scheduler::Wheel::dropStale(Stale stale) {
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyHead_));
    readyHead_ = 0;
    ready_.erase(std::remove_if(ready_.begin(), ready_.end(), stale), ready_.end());
    far_.erase(std::remove_if(far_.begin(), far_.end(), stale), far_.end());
    std::make_heap(far_.begin(), far_.end(), later);
    count_ = ready_.size() + far_.size();
    // Each slot's live entries pushed again, in their order, into the slot emptied.
    std::vector<Timed> live;
    for (std::size_t s = 0; s < kSlots; ++s) {
        if (heads_[s] == kNone) continue;
        live.clear();
        for (std::uint32_t n = heads_[s]; n != kNone;) {
            Block& b = blocks_[n];
            for (std::uint32_t i = 0; i < b.count; ++i)
                if (!stale(b.entries[i])) live.push_back(b.entries[i]);
            n = freeBlock(n);
        }
        heads_[s] = tails_[s] = kNone;
        for (const Timed& t : live) pushToSlot(s, t);
        count_ += live.size();
    }
}

void Scheduler::placeWaiting() {
    for (const Waiting& w : waiting_) {
        const Timed& t = w.entry;
        Slot& s = slots_[t.slot];
        if (!slots_.valid(t.slot, t.generation) || !s.handle) continue;  // stopped before it was placed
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
        wheel_.push(t);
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
    // Out of the owner's list by its place there: the last one moves into it.
    auto& list = info_[index].owner->routines_;
    const std::uint32_t place = info_[index].ownerPlace;
    list[place] = list.back();
    info_[list[place]].ownerPlace = place;
    list.pop_back();
    info_[index].owner = nullptr;
    slots_.remove(index);
    --live_;
    ++staleTimed_;  // it may still sit in the heap; counted for compaction
}

void Scheduler::cancel(std::uint32_t index) {
    if (slots_[index].running) slots_[index].cancelled = true;  // ends when its current step returns
    else finish(index);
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
        if (slots_.valid(n.slot, n.generation)) run(n.handle, n.slot, n.generation, now);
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
    wheel_.advance(limit);
    dueQueues_.clear();
    for (std::size_t q = 0; q < queues_.size(); ++q)
        if (!queues_[q].empty() && queues_[q].front().deadline <= limit)
            dueQueues_.push_back(static_cast<std::uint16_t>(q));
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
        const Timed* best = !wheel_.empty() && wheel_.front().deadline <= limit ? &wheel_.front() : nullptr;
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
            while (!wheel_.empty() && !later(wheel_.front(), bound)) {
                const Timed t = wheel_.front();
                wheel_.pop();
                --timedCount_;
                if (slots_.valid(t.slot, t.generation)) run(t.handle, t.slot, t.generation, now);
            }
            continue;
        }
        // A queue stands in the order its entries are due, so the run's end
        // is found by looking at its back, or by halving when some stay.
        TimedQueue& queue = queues_[from];
        const Timed* t = queue.items.data() + queue.head;
        const Timed* last = queue.items.data() + queue.items.size();
        const Timed* end = !later(last[-1], bound)
                               ? last
                               : std::partition_point(t, last, [&](const Timed& e) { return !later(e, bound); });
        timedCount_ -= static_cast<std::size_t>(end - t);
        if (end != last) {
            // Some of the queue stays: the run resumes in place, and the waits
            // it starts are placed after it.
            queue.head = static_cast<std::size_t>(end - queue.items.data());
            for (; t != end; ++t) {
                if (slots_.valid(t->slot, t->generation)) run(t->handle, t->slot, t->generation, now);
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
            if (!slots_.valid(e.slot, e.generation) || !step(e.handle, e.slot)) continue;
            if (e.handle.promise().waitSeconds == wait)
                *out++ = {now + wait, order_++, e.handle, e.slot, e.generation};  // its slot already names this queue
            else file(e.handle, e.slot, e.generation, now);
        }
        drained_.resize(static_cast<std::size_t>(out - drained_.data()));
        timedCount_ += drained_.size();
        drained_.swap(queue.items);
        drained_.clear();
        if (queue.items.empty()) listEmpty(from);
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
    wheel_.dropStale(stale);
    timedCount_ = wheel_.size();
    for (std::size_t q = 0; q < queues_.size(); ++q) {
        TimedQueue& queue = queues_[q];
        queue.items.erase(queue.items.begin(), queue.items.begin() + static_cast<std::ptrdiff_t>(queue.head));
        queue.head = 0;
        queue.items.erase(std::remove_if(queue.items.begin(), queue.items.end(), stale), queue.items.end());
        timedCount_ += queue.items.size();
        if (queue.items.empty()) listEmpty(static_cast<std::uint16_t>(q));
    }
    staleTimed_ = 0;
}

}  // namespace engine
