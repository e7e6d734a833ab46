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

    explicit NmeaFields(std::string_view data) {
        const size_t nul = data.find('\0');
        data_ = nul == std::string_view::npos ? data : data.substr(0, nul);
        size_t start = 0;
        count_ = 0;
        while (count_ <= kMaxIndex) {
            starts_[static_cast<size_t>(count_++)] = start;
            const size_t comma = data_.find(',', start);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }

    // The field's text, cut to 24 characters; empty when absent or empty.
    std::string_view Get(int index) const {
        if (index < 0 || index >= count_) return {};
        const size_t start = starts_[static_cast<size_t>(index)];
        size_t end = start;
        while (end < data_.size() && end - start < kMaxFieldChars && data_[end] != ',' && data_[end] != '*') ++end;
        return data_.substr(start, end - start);
    }
    bool Present(int index) const { return !Get(index).empty(); }

    int32_t Int(int index) const { return CAtoi(Get(index)); }
    double Real(int index) const { return CAtof(Get(index)); }

    // Characters [from, from + 2) of a field as a two-digit number (hhmmss, ddmmyy, PRNs).
    static int32_t Pair(std::string_view field, size_t from) {
        if (from >= field.size()) return 0;
        return CAtoi(field.substr(from, 2));
    }

private:
    std::string_view data_;
    std::array<size_t, kMaxIndex + 1> starts_{};
    int count_ = 0;
};

}  // namespace tarnwell
