#include "nmea/NmeaParser.h"

#include <cstring>

#include "nmea/Dispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwell {

CNmeaParser::CNmeaParser(GpsState& state) : state_ref_(state) {
    state_ref_.sentenceCount = 0;
    ResetGpsState(state_ref_);
}

void CNmeaParser::Accept() {
    // The field starts were noted while framing; the data ends at its first NUL.
    DispatchFields(state_ref_, address_, NmeaFields(data_, firstNul_ < length_ ? firstNul_ : length_, commas_, commaCount_));
    if (observer_ != nullptr) observer_->OnSentence(address_, data_);
    if (address_[0] != 'G' || address_[1] != 'P') ++sentences_.unknownTalkers;
}

inline void CNmeaParser::NoteData(uint8_t c, size_t at) {
    if (c == ',') commas_[commaCount_++] = static_cast<uint8_t>(at);
    if (c == '\0' && firstNul_ == kDataSize) firstNul_ = static_cast<uint16_t>(at);
}

// Data bytes sixteen at a time while a whole block holds neither '*' nor CR:
// copy, fold into the checksum, note commas and the first NUL. Returns where
// the byte-wise loop takes over.
const uint8_t* CNmeaParser::ScanData(const uint8_t* p, const uint8_t* stop, uint8_t& sum, size_t& len) {
#if defined(__SSE2__)
    const __m128i star = _mm_set1_epi8('*');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = _mm_setzero_si128();
    // Lane i of kPrefix[k] is 0xFF for i < k: keeps the bytes before a stop character.
    alignas(16) static constexpr uint8_t kPrefixBytes[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    while (stop - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto stopBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, star), _mm_cmpeq_epi8(v, cr))));
        // With a '*' or CR in the block, take only the bytes before it.
        const unsigned take = stopBits != 0 ? static_cast<unsigned>(__builtin_ctz(stopBits)) : 16u;
        const unsigned keep = take == 16 ? 0xFFFFu : (1u << take) - 1u;
        const __m128i prefix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPrefixBytes + 16 - take));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data_ + len), v);
        acc = _mm_xor_si128(acc, _mm_and_si128(v, prefix));
        auto commaBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))) & keep;
        while (commaBits != 0) {
            commas_[commaCount_++] = static_cast<uint8_t>(len + static_cast<size_t>(__builtin_ctz(commaBits)));
            commaBits &= commaBits - 1;
        }
        const auto nulBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & keep;
        if (nulBits != 0 && firstNul_ == kDataSize) {
            firstNul_ = static_cast<uint16_t>(len + static_cast<size_t>(__builtin_ctz(nulBits)));
        }
        p += take;
        len += take;
        if (take < 16) break;
    }
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    for (uint8_t lane : lanes) sum ^= lane;
#else
    (void)stop;
    (void)sum;
    (void)len;
#endif
    return p;
}

void CNmeaParser::ProcessChar(uint8_t c) {
    ProcessRun(&c, &c + 1);
}

// The state machine over a run of bytes. The Idle and Data states, where
// almost all bytes go, scan in tight loops; the other states take one byte.
void CNmeaParser::ProcessRun(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        switch (state_) {
        case State::Idle: {
            // Usually the '$' follows the previous sentence's CR LF at once;
            // look a few bytes ahead by hand before calling memchr.
            const uint8_t* q = p;
            const uint8_t* nearEnd = end - p > 8 ? p + 8 : end;
            while (q < nearEnd && *q != '$') ++q;
            if (q == nearEnd) {
                if (q == end) return;
                q = static_cast<const uint8_t*>(std::memchr(q, '$', static_cast<size_t>(end - q)));
                if (q == nullptr) return;
            }
            p = q + 1;
            checksum_ = 0;
            length_ = 0;
            state_ = State::Address;
            break;
        }
        case State::Address: {
            const uint8_t c = *p++;
            checksum_ ^= c;
            if (c == ',' || c == '*') {
                // A '*' here ends the address and leads into Data, not into the checksum.
                address_[length_] = '\0';
                length_ = 0;
                commaCount_ = 0;
                firstNul_ = kDataSize;
                state_ = State::Data;
            } else {
                address_[length_++] = static_cast<char>(c);
                if (length_ == kAddressSize) state_ = State::Idle;
            }
            break;
        }
        case State::Data: {
            uint8_t sum = checksum_;
            size_t len = length_;
            // Stop at the end of input or where the buffer would be full, whichever is first.
            const size_t room = kDataSize - len;
            const uint8_t* stop = static_cast<size_t>(end - p) > room ? p + room : end;
            p = ScanData(p, stop, sum, len);
            while (p < stop) {
                const uint8_t c = *p;
                if (c == '*' || c == '\r') break;
                // LF, '$' and NUL are ordinary data here.
                NoteData(c, len);
                sum ^= c;
                data_[len++] = static_cast<char>(c);
                ++p;
            }
            checksum_ = sum;
            length_ = static_cast<uint16_t>(len);
            if (len == kDataSize) {
                state_ = State::Idle;  // too long: abandoned silently
                break;
            }
            if (p == end) return;
            const uint8_t c = *p++;
            data_[len] = '\0';
            if (c == '*') {
                state_ = State::ChecksumHigh;
            } else {
                // CR without a checksum: accepted without test.
                state_ = State::Idle;
                Accept();
            }
            break;
        }
        case State::ChecksumHigh: {
            const uint8_t c = *p++;
            // No validation: any byte is a digit. Only the low nibble counts.
            const uint8_t high = static_cast<uint8_t>(c <= '9' ? c - '0' : c + 9);
            received_checksum_ = static_cast<uint8_t>((high & 0x0F) << 4);
            state_ = State::ChecksumLow;
            break;
        }
        case State::ChecksumLow: {
            const uint8_t c = *p++;
            // The whole value is OR-ed in, so a lower-case second digit adds bit 5.
            const uint8_t low = static_cast<uint8_t>(c <= '9' ? c - '0' : c - 55);
            received_checksum_ = static_cast<uint8_t>(received_checksum_ | low);
            state_ = State::Idle;
            if (received_checksum_ == checksum_) {
                Accept();
            } else {
                ++sentences_.checksumErrors;
            }
            break;
        }
        }
    }
}

int CNmeaParser::FeedBytes(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (p == nullptr) return 1;
    // After every byte: count it; once the count passes the threshold, zero it,
    // advance the step and report. Without a sink the counters are advanced
    // arithmetically, so the framer still sees long runs.
    FeedCounters& k = counters_;
    while (count > 0) {
        const int64_t fed = k.fedBytes;
        const int64_t threshold = k.progressThreshold;
        const int64_t untilReport = threshold >= fed ? threshold - fed + 1 : 1;
        if (static_cast<uint64_t>(untilReport) > count) {
            ProcessRun(p, p + count);
            k.fedBytes = static_cast<int32_t>(fed + static_cast<int64_t>(count));
            return 1;
        }
        if (sink_ == nullptr) {
            ProcessRun(p, p + count);
            const int64_t period = threshold >= 0 ? threshold + 1 : 1;
            const int64_t after = static_cast<int64_t>(count) - untilReport;
            const int64_t reports = 1 + after / period;
            k.fedBytes = static_cast<int32_t>(after % period);
            k.progressStep = static_cast<int32_t>(static_cast<uint32_t>(k.progressStep) + static_cast<uint32_t>(reports));
            return 1;
        }
        const auto n = static_cast<size_t>(untilReport);
        ProcessRun(p, p + n);
        p += n;
        count -= n;
        k.fedBytes = 0;
        k.progressStep = static_cast<int32_t>(static_cast<uint32_t>(k.progressStep) + 1u);
        sink_->OnFeedProgressStep(k.progressStep);
    }
    return 1;
}

int CNmeaParser::GetField(const char* data, char* destination, int index, int size) {
    if (data == nullptr || destination == nullptr || size <= 0) return 0;
    if (*data == '\0') {
        destination[0] = '\0';
        return 0;
    }
    const char* p = data;
    for (int commas = 0; commas < index; ++p) {
        if (*p == '\0') {
            destination[0] = '\0';
            return 0;
        }
        if (*p == ',') ++commas;
    }
    if (*p == ',' || *p == '*' || *p == '\0') {
        destination[0] = '\0';
        return 0;
    }
    int n = 0;
    while (n < size - 1 && p[n] != ',' && p[n] != '*' && p[n] != '\0') {
        destination[n] = p[n];
        ++n;
    }
    destination[n] = '\0';
    return 1;
}

}  // namespace tarnwell
