#pragma once
// Raised when a port can no longer be read (receiver unplugged, line hung up).
// The application owns one and hands it to both ports: it is reported once,
// and the application shuts down when it sees it set.

#include <atomic>

namespace tarnwell {

class CSevereReadError {
public:
    // True for the one caller that may report the error; false after that
    // until Clear.
    bool Claim() { return !claimed_.exchange(true); }
    void Set() { set_.store(true); }
    bool IsSet() const { return set_.load(); }
    void Clear() {
        set_.store(false);
        claimed_.store(false);
    }

private:
    std::atomic<bool> claimed_{false};
    std::atomic<bool> set_{false};
};

}  // namespace tarnwell
