#pragma once
// Field access for the decoders: the same results as CNmeaParser::GetField with
// size 25, but the commas are found once per sentence instead of once per field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nmea/CConvert.h"

namespace tarnwell {

class NmeaFields {
public:
    static constexpr size_t kMaxFieldChars = 24;
    static constexpr int kMaxIndex = 20;  // the highest field any decoder reads is 18
    static constexpr size_t kMaxScan = 256;  // a data string from the framer is shorter, NUL included

    // One pass over the data up to its first NUL, noting where fields start.
    explicit NmeaFields(std::string_view data) {
        int count = 1;
        starts_[0] = 0;
        size_t i = 0;
        bool irregular = false;
        for (; i < data.size() && data[i] != '\0'; ++i) {
            if (data[i] == ',') {
                if (count <= kMaxIndex) {
                    starts_[static_cast<size_t>(count++)] = i + 1;
                } else {
                    irregular = true;
                }
            }
            if (data[i] == '*') irregular = true;
        }
        data_ = data.substr(0, i);
        count_ = count;
        scanForEnd_ = irregular;
    }
    explicit NmeaFields(const char* data) : NmeaFields(std::string_view(data, kMaxScan)) {}

    // From the framer, which noted the comma positions while it collected the data.
    NmeaFields(const char* data, size_t length, const uint8_t* commas, size_t commaCount) : data_(data, length) {
        int count = 1;
        starts_[0] = 0;
        const size_t n = commaCount < static_cast<size_t>(kMaxIndex) ? commaCount : static_cast<size_t>(kMaxIndex);
        for (size_t k = 0; k < n && commas[k] < length; ++k) starts_[static_cast<size_t>(count++)] = commas[k] + 1u;
        count_ = count;
        // The framer never stores a '*'; only commas past the noted ones need a scan.
        scanForEnd_ = commaCount > n;
    }

    // The field's text, cut to 24 characters; empty when absent or empty.
    std::string_view Get(int index) const {
        if (index < 0 || index >= count_) return {};
        const size_t start = starts_[static_cast<size_t>(index)];
        if (scanForEnd_) {
            size_t end = start;
            while (end < data_.size() && end - start < kMaxFieldChars && data_[end] != ',' && data_[end] != '*') ++end;
            return data_.substr(start, end - start);
        }
        // The field runs to the next noted comma or the end of the data.
        const size_t next = index + 1 < count_ ? starts_[static_cast<size_t>(index) + 1] - 1 : data_.size();
        const size_t length = next - start < kMaxFieldChars ? next - start : kMaxFieldChars;
        return data_.substr(start, length);
    }
    bool Present(int index) const { return !Get(index).empty(); }

    int32_t Int(int index) const { return ToInt(Get(index)); }
    double Real(int index) const { return CAtof(Get(index)); }

    // Characters [from, from + 2) of a field as a two-digit number (hhmmss, ddmmyy, PRNs).
    static int32_t Pair(std::string_view field, size_t from) {
        if (from >= field.size()) return 0;
        return ToInt(field.substr(from, 2));
    }

    // CAtoi, with plain short digit strings (nearly every field) done in line.
    static int32_t ToInt(std::string_view text) {
        if (text.empty() || text.size() > 9 || static_cast<unsigned>(text[0] - '0') > 9) return CAtoi(text);
        int32_t value = 0;
        for (char c : text) {
            const auto digit = static_cast<unsigned>(c - '0');
            if (digit > 9) break;
            value = value * 10 + static_cast<int32_t>(digit);
        }
        return value;
    }

private:
    std::string_view data_;
    std::array<size_t, kMaxIndex + 1> starts_{};
    int count_ = 0;
    bool scanForEnd_ = true;  // a '*' or more commas than noted: find each field's end by scanning
};

}  // namespace tarnwell
