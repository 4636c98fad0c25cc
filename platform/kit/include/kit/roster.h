#pragma once
// Live components of one kind in one world, for look-ups that run every frame
// (the AI's search for targets and cover) without scanning every object or
// allocating. Members join when created and leave when destroyed; the roster
// is the world's (World::part<Roster<T>>()), so worlds side by side in one
// process never see, nor pay for, each other's members.
//
// `near` visits the members within a radius of a point from a grid of 8 m
// cells, so a search costs what lies around it rather than the whole crowd.
// The grid is made again at the first search of each frame (members walk);
// one that joined since is visited by every search until then, and one that
// moved since is still found, as long as it moved less than kSlack.
#include "engine/core/world.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

// What a member of a roster carries: its places in the roster's lists. A
// copy (a spawned one) is in no roster until it is created itself.
struct RosterPlace {
    std::uint32_t member = ~0u;  // index into the members
    std::uint32_t cell = ~0u;    // index into the grid's entries
    RosterPlace() = default;
    RosterPlace(const RosterPlace&) {}
    RosterPlace& operator=(const RosterPlace&) { return *this; }
};

template <class T>
class Roster final : public engine::WorldPart {
public:
    static constexpr float kCell = 8.0f;
    // A search reaches this much further than asked, for members that moved since the grid was made.
    static constexpr float kSlack = 2.0f;

    explicit Roster(engine::World& world) : world_(world) {}

    const std::vector<T*>& all() const { return members_; }
    // Scratch for a search's finds, kept so that a search allocates nothing.
    struct Found {
        float distance;
        std::uint32_t order;  // as the search found it
        T* member;
    };
    std::vector<Found> found;

    void add(T* member) {
        RosterPlace& p = member->rosterPlace;
        if (p.member != ~0u) return;
        p.member = static_cast<std::uint32_t>(members_.size());
        members_.push_back(member);
        p.cell = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({member, kLate, kLate});
    }
    void remove(T* member) {
        RosterPlace& p = member->rosterPlace;
        if (p.member == ~0u) return;
        T* last = members_.back();
        members_[p.member] = last;
        last->rosterPlace.member = p.member;
        members_.pop_back();
        if (p.cell < entries_.size()) entries_[p.cell].member = nullptr;
        p = {};
    }

    // Calls `visit(member)` for every member whose cell lies within `radius`
    // (plus the slack) of `at` on the ground, and for those that joined since
    // the grid was made; the caller measures the exact distance.
    template <class F>
    void near(glm::vec3 at, float radius, F&& visit) {
        refresh();
        const float r = radius + kSlack;
        const int x0 = cellOf(at.x - r), x1 = cellOf(at.x + r), z0 = cellOf(at.z - r), z1 = cellOf(at.z + r);
        // A search wider than the grid has buckets visits everyone.
        if ((static_cast<double>(x1) - x0 + 1) * (static_cast<double>(z1) - z0 + 1) >
            static_cast<double>(starts_.size())) {
            for (T* m : members_) visit(m);
            return;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t b = bucket(x, z);
                for (std::uint32_t i = starts_[b], end = starts_[b + 1]; i < end; ++i) {
                    const Entry& e = entries_[i];
                    if (e.member && e.x == x && e.z == z) visit(e.member);
                }
            }
        for (std::size_t i = sorted_; i < entries_.size(); ++i)
            if (entries_[i].member) visit(entries_[i].member);
    }

private:
    struct Entry {
        T* member;
        int x, z;  // its cell
    };
    static constexpr int kLate = 0x7fffffff;  // joined after the grid was made

    static int cellOf(float v) {
        const float c = std::floor(v / kCell);
        if (!(c > -1e6f)) return -1000000;  // NaN too
        return c < 1e6f ? static_cast<int>(c) : 1000000;
    }
    std::uint32_t bucket(int x, int z) const {
        const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
        return h & (static_cast<std::uint32_t>(starts_.size()) - 2);
    }

    // The grid again, once a frame: the members sorted by bucket (a counting
    // sort), each bucket's run between starts_[b] and starts_[b + 1].
    void refresh() {
        const std::uint64_t frame = world_.time().frame;
        if (frame == builtFrame_ && !starts_.empty()) return;
        builtFrame_ = frame;
        // A search finds at most every member: room for that, taken as the roster grows.
        if (found.capacity() < members_.size()) found.reserve(members_.size() * 2);
        std::size_t buckets = 16;
        while (buckets < members_.size() * 2) buckets *= 2;
        starts_.assign(buckets + 1, 0);
        scratch_.clear();
        for (T* m : members_) {
            const glm::vec3 p = m->object().worldPosition();
            scratch_.push_back({m, cellOf(p.x), cellOf(p.z)});
            ++starts_[bucket(scratch_.back().x, scratch_.back().z) + 1];
        }
        for (std::size_t b = 1; b <= buckets; ++b) starts_[b] += starts_[b - 1];
        entries_.resize(scratch_.size());
        fill_.assign(starts_.begin(), starts_.end() - 1);
        for (const Entry& e : scratch_) {
            const std::uint32_t i = fill_[bucket(e.x, e.z)]++;
            entries_[i] = e;
            e.member->rosterPlace.cell = i;
        }
        sorted_ = entries_.size();
    }

    engine::World& world_;
    std::vector<T*> members_;
    std::vector<Entry> entries_;  // by bucket up to sorted_, then those that joined since
    std::vector<std::uint32_t> starts_, fill_;
    std::vector<Entry> scratch_;
    std::size_t sorted_ = 0;
    std::uint64_t builtFrame_ = ~std::uint64_t{0};
};

}  // namespace kit
