// The byte framer and dispatcher in raw mode: any bytes in, the receiver state
// out, with its invariants checked.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzUtil.h"
#include "nmea/Receiver.h"

using namespace tarnwell;

namespace {

bool SpellsNan(std::string_view text) {
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        const auto lower = [&](size_t k) { return static_cast<char>(text[i + k] | 0x20); };
        if (lower(0) == 'n' && lower(1) == 'a' && lower(2) == 'n') return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReceiver rx;
    // Fed in two runs, split where the first byte says: framing must not
    // depend on how the bytes arrive.
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    rx.parser.FeedBytes(data, split);
    rx.parser.FeedBytes(data + split, size - split);

    const GpsState& s = rx.state;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t dollars = 0;
    for (char c : text) dollars += c == '$';
    FUZZ_CHECK(s.sentenceCount >= 0 && static_cast<size_t>(s.sentenceCount) <= dollars);
    FUZZ_CHECK(s.ggaCount >= 0 && s.ggaCount <= s.sentenceCount);
    FUZZ_CHECK(s.gsvRowIndex >= 0 && s.gsvRowIndex < kSatRows);
    FUZZ_CHECK(s.utcHour == (s.ggaHour | s.rmcHour) || s.sentenceCount == 0);
    const int rows = s.satsInView < kSatRows ? s.satsInView : kSatRows;
    for (int i = 0; i < rows; ++i) FUZZ_CHECK(s.sats[i].used == 0 || s.sats[i].used == 1);
    FUZZ_CHECK(rx.parser.Counters().fedBytes >= 0);
    if (!SpellsNan(text)) {
        for (double v : {s.latitude, s.longitude, s.altitude, s.ggaHdop, s.pdop, s.hdop, s.vdop}) {
            FUZZ_CHECK(!std::isnan(v));
        }
    }
    return 0;
}
