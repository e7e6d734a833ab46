#include "common/SystemError.h"

#include <locale.h>

#include <cstring>

namespace tarnwell {

std::string SystemErrorText(int error) {
    // The "C" locale's messages are the English ones; made once, never changed.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (english != locale_t{}) return strerror_l(error, english);
    char buffer[256] = {};
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace tarnwell
