#pragma once
#include <functional>

namespace port {

// Calls `frame` once per displayed frame until it returns false. On a desktop
// or phone this is a plain loop and returns after the last frame. In a browser
// the page owns the loop: this hands a copy of `frame` to it and never
// returns (nothing after it runs, no destructor on the way), and the
// stack of whoever called main's callees is given up: what `frame` uses must
// live on the heap or in main's own frame.
void runMainLoop(const std::function<bool()>& frame);

}  // namespace port
