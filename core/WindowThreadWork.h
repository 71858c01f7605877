#pragma once
// Long work asked for on the window's thread runs on a thread of its own, while the window's
// thread keeps turning its event loop (timers, painting, the window system's pings): the window
// never looks frozen. Input waits until the work is done, so no click runs in the middle of it.
// May be called on any thread: off the window's thread, or without an application, the work
// runs at once on the caller's thread. What the work throws is thrown again to the caller.

#include <functional>

void RunOffWindowThread(const std::function<void()> &Work);
