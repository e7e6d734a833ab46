#include "common/TaskQueue.h"

#include <utility>

namespace tarnwell {

void CTaskQueue::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
}

// Runs the front task with the lock released, so that the task may post again.
bool CTaskQueue::RunOne(std::unique_lock<std::mutex>& lock) {
    if (tasks_.empty()) return false;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    return true;
}

size_t CTaskQueue::RunPending() {
    std::unique_lock lock(mutex_);
    // Only what was queued on entry: a task that keeps posting cannot starve the caller.
    size_t count = tasks_.size();
    size_t ran = 0;
    while (ran < count && RunOne(lock)) ++ran;
    return ran;
}

void CTaskQueue::RunUntil(Clock::time_point deadline) {
    RunUntil([] { return false; }, deadline - Clock::now());
}

// The deadline is checked between tasks too: a steady stream of tasks must
// not keep the caller from its own timers.
bool CTaskQueue::RunUntil(const std::function<bool()>& done, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        lock.lock();
        if (RunOne(lock)) continue;
        posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); });
    }
}

size_t CTaskQueue::Size() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace tarnwell
