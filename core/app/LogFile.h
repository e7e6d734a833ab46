#pragma once
// A raw line log: bytes are written exactly as received.

#include <cstdio>
#include <string>
#include <string_view>

namespace tarnwell {

class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile() { Close(); }
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Creates or empties the file. On failure returns false and sets `error`
    // to the system's reason; an earlier file stays closed.
    bool Open(const std::string& path, std::string& error);
    // False once a write failed (disk full, device gone); the first failure is kept in error.
    bool Write(std::string_view bytes);
    // Both false once anything written could not reach the file.
    bool Flush();
    bool Close();

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::string& WriteError() const { return write_error_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string write_error_;
};

}  // namespace tarnwell
