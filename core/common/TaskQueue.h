#pragma once
// A minimal event loop for owners without a GUI: worker threads post tasks,
// the owning thread runs them in order when it calls one of the Run functions.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "common/HandOver.h"

namespace tarnwell {

class CTaskQueue final : public IHandOver {
public:
    using Clock = std::chrono::steady_clock;

    void Post(std::function<void()> task) override;

    // Runs the tasks already queued; returns how many ran.
    size_t RunPending();

    // Runs tasks as they come until `deadline`.
    void RunUntil(Clock::time_point deadline);

    // Runs tasks as they come until `done()` holds (checked after each task
    // and at the start) or `timeout` has passed; returns done().
    bool RunUntil(const std::function<bool()>& done, Clock::duration timeout);

    size_t Size() const;

private:
    bool RunOne(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace tarnwell
