#pragma once
// The baseline of the dispatch figures: plain heap objects called through a
// virtual function. The derived class lives only in plain_calls.cpp, so the
// code that calls them sees nothing but the abstract base and must make a
// real indirect call for each (checked with objdump -d on the optimised
// build: each benchmark's loop loads the function from the object's table and
// calls through the register; nothing is inlined).
#include <cstddef>
#include <memory>
#include <vector>

namespace bench {

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};

// `count` objects of `size` bytes each (at least the base and a counter), made one after another.
std::vector<std::unique_ptr<PlainBase>> makePlainObjects(std::size_t count, std::size_t size = 0);

inline void callAll(const std::vector<std::unique_ptr<PlainBase>>& objects) {
    for (const auto& o : objects) o->update();
}

}  // namespace bench
