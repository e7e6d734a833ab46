// A short, fixed-seed fuzz run: hostile bytes must never crash the framer or
// the decoders, nor move the satellite index off the table.
#include <gtest/gtest.h>

#include <random>

#include "NmeaTestUtil.h"
#include "nmea/StateJson.h"

namespace tarnwell::test {
namespace {

TEST(Fuzz, MutatedSentencesAndRandomBytes) {
    const std::vector<std::string> seeds = {
        Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
        Sentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"),
        Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
    };
    std::mt19937 rng(20261212);
    CReceiver rx;
    CReceiver byteWise;  // the same stream one byte at a time: the block-wise scan must agree
    Recorder whole, single;
    rx.parser.SetSentenceObserver(&whole);
    byteWise.parser.SetSentenceObserver(&single);
    for (int i = 0; i < 10000; ++i) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0: s[at] = static_cast<char>(rng() % 256); break;
            case 1: s.insert(at, 1, ",*$\r\n\0"[rng() % 6]); break;
            case 2: s.erase(at, 1 + rng() % 4); break;
            default: s.insert(at, std::string(rng() % 300, static_cast<char>('0' + rng() % 10))); break;
            }
            if (s.empty()) s = "$";
        }
        // Keep the mutated sentence valid half of the time so the decoders see it.
        if (rng() % 2 == 0 && s.size() > 1 && s[0] == '$') {
            const size_t end = s.find_first_of("*\r");
            s = Sentence(s.substr(1, end == std::string::npos ? std::string::npos : end - 1));
        }
        Feed(rx, s);
        for (char ch : s) byteWise.parser.ProcessChar(static_cast<uint8_t>(ch));
        ASSERT_EQ(GpsStateToJson(rx.state), GpsStateToJson(byteWise.state)) << i;
        ASSERT_GE(rx.state.gsvRowIndex, 0);
        ASSERT_LT(rx.state.gsvRowIndex, kSatRows);
    }
    EXPECT_GT(rx.state.sentenceCount, 1000);
    EXPECT_EQ(whole.seen, single.seen);
}

}  // namespace
}  // namespace tarnwell::test
