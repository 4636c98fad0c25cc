#pragma once
// Runs timed routines. Routines waiting for the next frame sit in a list.
// Routines waiting for a time sit in queues by the length of their wait: game
// time only grows, so one wait length's deadlines come in the order they are
// due, and a resume is a pop from a queue's front. Wait lengths that find no
// queue (a crowd whose every member draws its own) go to a timing wheel:
// slots of 1/256 s of game time, each sorted when it comes due (usually it is
// in order already), so a resume costs about what a queue's does. The cost of
// a frame follows the routines that resume, not the ones that wait, and
// ending or stopping a routine takes the same time however many its
// component has.
#include "engine/core/routine.h"
#include "engine/core/slot_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class World;

class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Takes the routine and runs its first step at once.
    void start(Component& owner, std::string name, Routine routine);
    void stopAll(Component& owner);
    void stop(Component& owner, std::string_view name);
    // At the start of a frame: the routines waiting for "the next frame" until
    // now are the ones due in this frame; any that start waiting during it wait
    // for the next one.
    void beginFrame() { due_.swap(next_); }
    // Resumes every routine that is due, at scaled game time `now`.
    void resumeDue(double now);

    std::size_t liveCount() const { return live_; }

private:
    // Hot data, read for every resume; kept small so the table stays in cache.
    struct Slot {
        Routine::Handle handle;
        std::uint32_t generation = 1;
        bool running = false;            // its step is running (steps nest when one starts another)
        bool cancelled = false;          // stopped while its step runs: ends when the step returns
        std::uint16_t queue = kNoQueue;  // the timed queue of its last wait, a guess for the next
    };
    struct SlotInfo {
        Component* owner = nullptr;
        std::uint32_t ownerPlace = 0;  // its place in the owner's list of routines
        std::string name;
    };
    struct Timed {
        double deadline;
        std::uint64_t order;     // equal deadlines resume in the order they started waiting
        Routine::Handle handle;  // valid while the slot still has `generation`
        std::uint32_t slot;
        std::uint32_t generation;
    };
    // Timed entries of one wait length, due in the order they stand.
    struct TimedQueue {
        double wait = 0.0;
        std::vector<Timed> items;
        std::size_t head = 0;      // items before it are done
        bool listedEmpty = false;  // in emptyQueues_
        bool empty() const { return head == items.size(); }
        const Timed& front() const { return items[head]; }
    };
    // Timed entries whose wait length has no queue. Slot k holds the entries
    // due in [k, k + 1) / kPerSecond seconds, up to kSlots slots ahead of the
    // cursor (later ones wait in a heap until their slot is taken). Taking a
    // slot moves its entries, sorted, to the end of the ready run; the ready
    // run is in the order due and its front is the earliest entry.
    class Wheel {
    public:
        Wheel();
        bool empty() const { return readyHead_ == ready_.size(); }
        const Timed& front() const { return ready_[readyHead_]; }
        void pop() {
            ++readyHead_;
            --count_;
        }
        void push(const Timed& t);
        // Takes every slot up to the one `limit` falls in: every entry due by then is in the ready run.
        void advance(double limit);
        template <class Stale>
        void dropStale(Stale stale);
        std::size_t size() const { return count_; }

    private:
        static constexpr double kPerSecond = 256.0;
        static constexpr std::size_t kSlots = 4096;  // 16 s ahead
        static constexpr std::uint32_t kNone = ~0u;
        static std::int64_t slotOf(double deadline);
        void take(std::int64_t slot);
        void pushToSlot(std::size_t s, const Timed& t);
        std::uint32_t freeBlock(std::uint32_t n);
        void roomInReady(std::size_t more);
        // A slot's entries stand in blocks, so pushing and taking walk memory
        // in order rather than jump from entry to entry.
        struct Block {
            std::array<Timed, 6> entries;
            std::uint32_t count;
            std::uint32_t next;
        };
        std::vector<Block> blocks_;  // the slots' lists, in the order pushed; free ones chained from free_
        std::uint32_t free_ = kNone;
        std::vector<std::uint32_t> heads_, tails_;  // by slot modulo kSlots
        std::size_t inSlots_ = 0;
        std::int64_t cursor_ = 0;  // slots before it were taken
        std::vector<Timed> ready_;
        std::size_t readyHead_ = 0;
        std::vector<Timed> far_;  // heap by deadline: beyond the slots when pushed
        std::size_t count_ = 0;
    };
    static constexpr std::uint16_t kNoQueue = 0xffff;
    static constexpr std::size_t kQueues = 16;
    struct Next {
        Routine::Handle handle;  // valid while the slot still has `generation`
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void run(std::uint32_t slot, double now) { run(slots_[slot].handle, slot, slots_[slot].generation, now); }
    void run(Routine::Handle h, std::uint32_t slot, std::uint32_t generation, double now) {
        if (step(h, slot)) file(h, slot, generation, now);
    }
    // Runs one step of the routine; false when it ended with it.
    bool step(Routine::Handle h, std::uint32_t slot);
    // A routine that began a wait: into the list for the next frame, or to be
    // placed among the timed ones.
    void file(Routine::Handle h, std::uint32_t slot, std::uint32_t generation, double now);
    void ended(std::uint32_t slot);  // error, completion or cancellation after a step
    void finish(std::uint32_t slot);
    void cancel(std::uint32_t slot);
    bool current(std::uint32_t slot, std::uint32_t generation) const {
        return slots_.valid(slot, generation) && slots_[slot].handle;
    }
    static bool later(const Timed& a, const Timed& b) {
        return a.deadline > b.deadline || (a.deadline == b.deadline && a.order > b.order);
    }
    static bool earlier(const Timed& a, const Timed& b) { return later(b, a); }
    void dropStaleTimed();
    // Moves the routines that began a timed wait since the last call into their queues (or the heap).
    void placeWaiting();
    // The queue for `wait`: its own, else a new one, else an empty one taken over, else kNoQueue.
    std::uint16_t queueFor(double wait);
    static std::size_t waitHash(double wait);
    void listEmpty(std::uint16_t q);

    World& world_;
    SlotTable<Slot> slots_;
    std::vector<SlotInfo> info_;      // beside slots_, same index
    Wheel wheel_;                     // for waits without a queue
    std::vector<TimedQueue> queues_;  // at most kQueues
    // A queue by its wait length (hashed), index + 1; 0: none. A length whose
    // entry was taken by another finds no queue and goes to the wheel.
    std::array<std::uint8_t, 64> queueByWait_{};
    std::vector<std::uint16_t> emptyQueues_;  // queues that may be empty, to take over
    std::vector<std::uint16_t> dueQueues_;    // scratch of resumeDue
    // Began a timed wait since the last placing (and did not go straight back
    // into the queue being drained); in the order they began.
    struct Waiting {
        Timed entry;
        double wait;
    };
    std::vector<Waiting> waiting_;
    std::vector<Timed> drained_;  // scratch of resumeDue: a queue's entries while they resume
    std::size_t timedCount_ = 0;  // entries in the heap and the queues
    std::vector<Next> next_, due_;
    std::uint64_t order_ = 0;
    std::size_t staleTimed_ = 0;
    std::size_t live_ = 0;
};

}  // namespace engine
