#include "app/LogFile.h"

#include <cerrno>
#include <cstring>

namespace tarnwell {

bool CLogFile::Open(const std::string& path, std::string& error) {
    Close();
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    file_ = f;
    path_ = path;
    write_error_.clear();
    return true;
}

bool CLogFile::Write(std::string_view bytes) {
    if (file_ == nullptr) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        if (write_error_.empty()) write_error_ = std::strerror(errno);
        return false;
    }
    return true;
}

bool CLogFile::Flush() {
    if (file_ != nullptr && std::fflush(file_) != 0 && write_error_.empty()) write_error_ = std::strerror(errno);
    return write_error_.empty();
}

bool CLogFile::Close() {
    if (file_ == nullptr) return write_error_.empty();
    if (std::fclose(file_) != 0 && write_error_.empty()) write_error_ = std::strerror(errno);
    file_ = nullptr;
    return write_error_.empty();
}

}  // namespace tarnwell
