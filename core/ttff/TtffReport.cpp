/*
 * Summarises a list of TTFF cycle results and writes it out. ComputeTtffReport counts each
 * result's status but takes times only from valid results whose elapsed text TtffSeconds parses,
 * and from them derives the extremes, mean, median and 95th percentile. FormatTtffReport prints
 * those figures as labelled lines. FormatTtffCsv renders the list itself as CSV text, which
 * WriteTtffCsv stores in a file.
 */
#include "ttff/TtffReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwell {

// "01:02:03" gives 1 * 3600 + 2 * 60 + 3 = 3723, while "1:2", "1::3", "1:2:" and any sign or blank
// give -1.
int TtffSeconds(const std::string& elapsed) {
    long long parts[3] = {0, 0, 0};
    size_t field = 0;
    size_t digits = 0;
    for (char c : elapsed) {
        if (c == ':') {
            if (digits == 0 || ++field > 2) return -1;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            // Nine digits per field keep parts[0] * 3600 well inside long long, so the int check
            // below sees the true sum.
            if (++digits > 9) return -1;
            parts[field] = parts[field] * 10 + (c - '0');
        } else {
            return -1;
        }
    }
    if (field != 2 || digits == 0) return -1;
    const long long total = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return total > 0x7fffffff ? -1 : static_cast<int>(total);
}

TtffReport ComputeTtffReport(const std::vector<TtffResult>& results) {
    TtffReport rep;
    std::vector<int> ttffs;
    long long sum = 0;
    int maxT = 0;
    // 86400 only seeds the minimum; with no valid time maxT stays 0, and minTtff is then reported
    // as 0 instead.
    int minT = 86400;
    for (const TtffResult& r : results) {
        // Every result overwrites these three fields, so they describe the last entry of the list.
        rep.hasResults = true;
        rep.receiver = r.receiver;
        rep.restart = r.restart;
        rep.lastNumber = r.number;
        // Statuses are counted before the validity check, so timeouts and stopped cycles still
        // count; any other text, such as the empty status of a running cycle, is counted nowhere.
        if (r.status == "Fix") ++rep.fixCount;
        else if (r.status == "IM") ++rep.imCount;
        else if (r.status == "TO") ++rep.toCount;
        else if (r.status == "AU") ++rep.auCount;
        if (!r.valid) continue;
        const int t = TtffSeconds(r.elapsed);
        if (t < 0) continue;
        ttffs.push_back(t);
        sum += t;
        maxT = std::max(maxT, t);
        minT = std::min(minT, t);
    }
    rep.validCount = static_cast<int>(ttffs.size());
    rep.maxTtff = maxT;
    rep.minTtff = maxT == 0 ? 0 : minT;
    if (!ttffs.empty()) {
        rep.average = static_cast<float>(sum) / static_cast<float>(ttffs.size());
        std::sort(ttffs.begin(), ttffs.end());
        const size_t n = ttffs.size();
        // {10, 20, 30, 40} gives (20 + 30) / 2.0 = 25.0, and {10, 20, 30} gives 20.
        rep.median = n % 2 == 1 ? ttffs[n / 2] : (ttffs[n / 2 - 1] + ttffs[n / 2]) / 2.0;
        // Nearest rank: the smallest value with at least 95 % of the values at or below it.
        const size_t rank = (95 * n + 99) / 100;
        // Four values give rank (380 + 99) / 100 = 4, the largest; twenty values give 19; one
        // value gives 1, so rank - 1 never goes below zero.
        rep.percentile95 = ttffs[rank - 1];
    }
    return rep;
}

std::string FormatTtffReport(const TtffReport& rep) {
    std::string out;
    char buf[256];
    auto line = [&](const char* label, const std::string& value) {
        out += label;
        out += ' ';
        out += value;
        out += '\n';
    };
    line("Type of receiver :", rep.receiver);
    line("Restart mode :", rep.restart);
    // The cycle count stays empty without results; every other figure prints even when it is 0.
    line("No. of recycle :", rep.hasResults ? std::to_string(rep.lastNumber) : std::string());
    line("No. of valid meas :", std::to_string(rep.validCount));
    line("Max. TTFF [s] :", std::to_string(rep.maxTtff));
    line("Min. TTFF [s] :", std::to_string(rep.minTtff));
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(rep.average));
    line("Average [s] :", buf);
    std::snprintf(buf, sizeof buf, "%.1f", rep.median);
    line("Median [s] :", buf);
    line("95th percentile [s] :", std::to_string(rep.percentile95));
    std::snprintf(buf, sizeof buf, "Fix %d, IM %d, TO %d, AU %d", rep.fixCount, rep.imCount, rep.toCount,
                  rep.auCount);
    line("Status :", buf);
    return out;
}

std::string FormatTtffCsv(const std::vector<TtffResult>& results) {
    static constexpr const char* kRule = "############################################################\n";
    std::string out;
    bool headerWritten = false;
    char number[16];
    for (const TtffResult& r : results) {
        // A header block opens at every result numbered 1, so a list holding several tests gets
        // one block per test, and rows before the first 1 get no header.
        if (r.number == 1) {
            if (headerWritten) out += '\n';
            headerWritten = true;
            out += kRule;
            out += "GPS Tarnwell ";
            out += kTarnwellVersion;
            out += '\n';
            out += "TTFF Test - " + r.receiver + " - " + r.restart + "\n";
            out += kRule;
            out += "TNo,Date,Start,End,Elapsed,UTC,Status,Mode,TStat\n";
        }
        std::snprintf(number, sizeof number, "%03d", r.number);
        out += number;
        // Fields are joined as they stand, with nothing quoted; the final TStat column is 1 for a
        // valid result and 0 otherwise.
        for (const std::string* field : {&r.date, &r.start, &r.end, &r.elapsed, &r.utc, &r.status, &r.fixMode}) {
            out += ',';
            out += *field;
        }
        out += r.valid ? ",1\n" : ",0\n";
    }
    return out;
}

bool WriteTtffCsv(const std::string& path, const std::vector<TtffResult>& results, std::string& error) {
    const std::string text = FormatTtffCsv(results);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is saved before fclose can change it; if only the close failed, the close's errno is
    // reported.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        error = "cannot write '" + path + "': " + std::strerror(wrote ? errno : writeErrno);
        return false;
    }
    return true;
}

}  // namespace tarnwell
