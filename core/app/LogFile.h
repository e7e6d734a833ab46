#pragma once
// A raw line log: bytes are written exactly as received. The log is handed
// whole lines and writes them out only whole, in blocks, so a reader following
// the file (tail -f) never sees half a line; Flush, called on the second tick,
// bounds what a crash can lose to about a second.

#include <string>
#include <string_view>

namespace tarnwell {

class CLogFile {
public:
    // Held lines are written out once they reach this size, whichever comes first with Flush.
    static constexpr size_t kBlock = 64 * 1024;

    CLogFile() = default;
    ~CLogFile() { Close(); }
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Creates or empties the file. On failure returns false and sets `error`
    // to the system's reason; an earlier file stays closed.
    bool Open(const std::string& path, std::string& error);
    // One or more whole lines. False once a write failed (disk full, device
    // gone); the first failure is kept in WriteError.
    bool Write(std::string_view bytes);
    // Writes out what is held. Both false once anything written could not reach the file.
    bool Flush();
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    const std::string& WriteError() const { return write_error_; }
    size_t Held() const { return held_.size(); }

private:
    bool WriteOut();

    int fd_ = -1;
    std::string path_;
    std::string held_;
    std::string write_error_;
};

}  // namespace tarnwell
