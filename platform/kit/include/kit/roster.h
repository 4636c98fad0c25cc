#pragma once
// Live components of one kind, for look-ups that run every frame (the AI's
// search for targets and cover) without scanning every object or allocating.
// Members join when created and leave when destroyed. The list is class-wide,
// so a caller keeps only the members of its own world.
#include <algorithm>
#include <vector>

namespace kit {

template <class T>
class Roster {
public:
    static const std::vector<T*>& all() { return list(); }
    static void add(T* member) { list().push_back(member); }
    static void remove(T* member) {
        auto& l = list();
        auto it = std::find(l.begin(), l.end(), member);
        if (it == l.end()) return;
        *it = l.back();
        l.pop_back();
    }

private:
    static std::vector<T*>& list() {
        static std::vector<T*> members;
        return members;
    }
};

} // namespace kit
