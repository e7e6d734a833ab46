/*
 * Helpers shared by the NMEA tests: building a correctly checksummed sentence, recording what the
 * framer dispatches, and feeding a whole string to a receiver.
 */
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "nmea/Receiver.h"

namespace tarnwell::test {

// The NMEA checksum: the XOR of every byte of the body.
inline uint8_t XorOf(const std::string& body) {
    uint8_t x = 0;
    for (char c : body) x = static_cast<uint8_t>(x ^ static_cast<uint8_t>(c));
    return x;
}

// "$" + body + "*HH\r\n" with the correct upper-case checksum.
inline std::string Sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", XorOf(body));
    return "$" + body + "*" + sum + "\r\n";
}

// Records what reaches the dispatcher.
struct Recorder : ISentenceObserver {
    std::vector<std::pair<std::string, std::string>> seen;
    // Keeps copies of both strings, so later checks do not rely on the pointers passed in.
    void OnSentence(const char* a, const char* d) override { seen.emplace_back(a, d); }
};

inline void Feed(CReceiver& rx, const std::string& bytes) { rx.parser.FeedBytes(bytes.data(), bytes.size()); }

}  // namespace tarnwell::test
