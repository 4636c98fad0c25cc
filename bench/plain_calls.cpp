/*
 * Builds the heap objects that callAll runs through, in one of four sizes picked at run time,
 * behind PlainBase pointers.
 */
#include "plain_calls.h"

#include <new>

namespace bench {

namespace {

struct Plain : PlainBase {
    int count = 0;
    void update() override { ++count; }
};

// Padded out to the size of the objects a benchmark compares with.
template <std::size_t Pad>
struct Padded : Plain {
    char pad[Pad];
};

}  // namespace

std::vector<std::unique_ptr<PlainBase>> makePlainObjects(std::size_t count, std::size_t size) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    // Reserved up front so the vector never regrows and allocates between two objects.
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Rounds up to the next size there is: 0 gives a bare Plain, anything past Padded<128> a
        // Padded<256>, however much was asked.
        if (size <= sizeof(Plain)) objects.push_back(std::make_unique<Plain>());
        else if (size <= sizeof(Padded<64>)) objects.push_back(std::make_unique<Padded<64>>());
        else if (size <= sizeof(Padded<128>)) objects.push_back(std::make_unique<Padded<128>>());
        else objects.push_back(std::make_unique<Padded<256>>());
    }
    return objects;
}

}  // namespace bench
