/*
 * Collects whole lines in memory and writes them to the descriptor once 64 KiB are held, or on
 * Flush or Close. The first failure is kept as text. After it, Write refuses, and Flush and Close
 * return false.
 */
#include "app/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwell {

bool CLogFile::Open(const std::string& path, std::string& error) {
    Close();
    // O_TRUNC empties an existing file; the process umask narrows mode 0666.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    fd_ = fd;
    path_ = path;
    held_.clear();
    held_.reserve(kBlock);
    write_error_.clear();
    return true;
}

bool CLogFile::Write(std::string_view bytes) {
    if (fd_ < 0 || !write_error_.empty()) return false;
    held_.append(bytes);
    return held_.size() < kBlock || WriteOut();
}

bool CLogFile::WriteOut() {
    size_t done = 0;
    while (done < held_.size()) {
        const ssize_t n = ::write(fd_, held_.data() + done, held_.size() - done);
        // A write interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as a failure with EIO, so the loop cannot spin; the held bytes
        // are dropped.
        if (n <= 0) {
            if (write_error_.empty()) write_error_ = std::strerror(n < 0 ? errno : EIO);
            held_.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    held_.clear();
    return true;
}

bool CLogFile::Flush() {
    if (fd_ >= 0 && write_error_.empty() && !held_.empty()) WriteOut();
    return write_error_.empty();
}

bool CLogFile::Close() {
    if (fd_ < 0) return write_error_.empty();
    Flush();
    if (::close(fd_) != 0 && write_error_.empty()) write_error_ = std::strerror(errno);
    fd_ = -1;
    held_.clear();
    return write_error_.empty();
}

}  // namespace tarnwell
