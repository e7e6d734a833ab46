#pragma once
// Moves work from a worker thread onto the thread that owns some state (the
// user-interface thread in the station, the main loop in the command-line tool).

#include <functional>

namespace tarnwell {

class IHandOver {
public:
    virtual ~IHandOver() = default;
    // Queues `task` to run once on the owner's thread, in the order of
    // posting, and returns without running it. Any thread may call it. The
    // GUI queues it onto its event loop (a queued call); a task that finds
    // its object gone does nothing, so dropping tasks at exit is fine.
    virtual void Post(std::function<void()> task) = 0;
};

}  // namespace tarnwell
