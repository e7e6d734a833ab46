/*
 * Builds a seeded configuration, joins an epoch's three parts into the byte stream a receiver
 * sees, counts those parts' sentences, feeds bytes to the decoder, splits a stream into CRLF lines
 * and comma fields, and measures horizontal distance. Join and Sentences cover the same head, GSV
 * and tail parts, so the byte stream and the sentence count always describe the same sentences.
 */
#pragma once
// Small helpers shared by the simulator tests.

#include <string>
#include <string_view>
#include <vector>

#include "nmea/Receiver.h"
#include "sim/Geodesy.h"
#include "sim/SimEngine.h"

namespace tarnwell::simtest {

inline constexpr double kStartUtc = 1797163200.0;  // 2026-12-13 12:00:00 UTC

inline SimConfig BaseConfig(uint64_t seed = 1) {
    SimConfig c;
    c.seed = seed;
    c.startUtc = kStartUtc;
    return c;
}

inline std::string Join(const SimEpoch& e) { return e.head + e.gsv + e.tail; }

inline int Sentences(const SimEpoch& e) { return e.headSentences + e.gsvSentences + e.tailSentences; }

inline void Feed(CReceiver& rx, std::string_view bytes) { rx.parser.FeedBytes(bytes.data(), bytes.size()); }

inline std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    // Text after the last CRLF is not returned, so a partial sentence left in a queue is not
    // counted.
    for (size_t p; (p = bytes.find("\r\n", start)) != std::string_view::npos; start = p + 2) {
        out.emplace_back(bytes.substr(start, p - start));
    }
    return out;
}

inline std::vector<std::string> Fields(std::string_view sentence) {
    // With no '*' the whole sentence is split. Field 0 is the "$" token, and empty fields between
    // commas are kept.
    const size_t star = sentence.find('*');
    std::string_view body = sentence.substr(0, star);
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = body.find(',', start);
        out.emplace_back(body.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}

// Horizontal distance in metres.
inline double Distance(const Geodetic& a, double latitude, double longitude) {
    double east = 0.0, north = 0.0;
    // The altitude is copied from a, so only the horizontal offset counts.
    MetresBetween(a, Geodetic{latitude, longitude, a.altitude}, east, north);
    return std::hypot(east, north);
}

}  // namespace tarnwell::simtest
