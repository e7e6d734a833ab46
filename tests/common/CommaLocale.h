#pragma once
// A locale whose decimal point is a comma, as the GUI toolkit may switch the
// process to. Built from the system's locale sources into a temporary folder,
// so no system-wide locale needs generating.
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace tarnwell::test {

// The locale's name, found through LOCPATH in `dir`, or empty when the system
// has no locale sources to build it from.
inline std::string CommaLocale(const std::string& dir) {
    const std::string name = "de_DE.UTF-8";
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + path + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 && stat(path.c_str(), &st) != 0) return {};
    }
    setenv("LOCPATH", dir.c_str(), 1);
    return name;
}

// Switches LC_NUMERIC for the scope; Active() says whether it took.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const std::string& name) {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        active_ = !name.empty() && std::setlocale(LC_NUMERIC, name.c_str()) != nullptr &&
                  std::localeconv()->decimal_point[0] == ',';
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace tarnwell::test
