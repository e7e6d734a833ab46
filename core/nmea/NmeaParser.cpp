#include "nmea/NmeaParser.h"

#include <cstring>

#include "nmea/Dispatch.h"

namespace tarnwell {

CNmeaParser::CNmeaParser(GpsState& state) : state_ref_(state) {
    state_ref_.sentenceCount = 0;
    ResetGpsState(state_ref_);
}

void CNmeaParser::Accept() {
    Dispatch(state_ref_, address_, data_);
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
            const void* dollar = std::memchr(p, '$', static_cast<size_t>(end - p));
            if (dollar == nullptr) return;
            p = static_cast<const uint8_t*>(dollar) + 1;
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
            while (p < end) {
                const uint8_t c = *p;
                if (c == '*' || c == '\r') break;
                // LF, '$' and NUL are ordinary data here.
                sum ^= c;
                data_[len++] = static_cast<char>(c);
                ++p;
                if (len == kDataSize) break;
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
            if (received_checksum_ == checksum_) Accept();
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
