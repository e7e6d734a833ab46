#pragma once
// Moves work from a worker thread onto the thread that owns some state (the
// user-interface thread in the station, the main loop in the command-line tool).

#include <functional>

namespace tarnwell {

class IHandOver {
public:
    virtual ~IHandOver() = default;
    // Runs `task` once on the owner's thread, in the order of posting. Any
    // thread may call it. The GUI queues it onto its event loop; an owner
    // whose state is safe to touch from any thread may run it right here.
    // The caller holds no lock while posting, so a task run inline is fine.
    virtual void Post(std::function<void()> task) = 0;
};

// Runs every task at once on the posting thread.
class CDirectHandOver final : public IHandOver {
public:
    void Post(std::function<void()> task) override { task(); }
};

}  // namespace tarnwell
