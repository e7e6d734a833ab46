/*
 * Checks the NMEA parser's sentence counters for input it turns away or does not decode. A table
 * of byte streams is fed to a fresh CReceiver per case, and its checksum-error and unknown-talker
 * counts are read back. Then GP sentences mixed with the same four sentence types under four other
 * talkers must give the same decoded state as the GP sentences alone, apart from the
 * dispatched-sentence count.
 */
#include <gtest/gtest.h>

#include "NmeaTestUtil.h"
#include "nmea/StateJson.h"

namespace tarnwell::test {
namespace {

TEST(SentenceCounters, CountWhatIsTurnedAwayOrNotDecoded) {
    struct Case {
        const char* name;
        std::string input;
        uint64_t checksumErrors;
        uint64_t unknownTalkers;
    };
    // Each row gives the expected counts. Five non-GP sentences give 5 unknown talkers. The
    // proprietary and empty addresses give 2, as do the lower-case and mixed-case talkers. The two
    // "*00" sentences give 2 checksum errors, even though one of them has the GN talker.
    const Case cases[] = {
        {"GP sentences, known or not, count nowhere", Sentence("GPGGA,1") + Sentence("GPZDA,1") + "$GPXXX,1\r", 0, 0},
        {"every talker but GP",
         Sentence("GNGGA,1") + Sentence("GLGSV,1") + Sentence("GAGSA,1") + Sentence("GBRMC,1") + "$BDGSV,2\r", 0, 5},
        {"proprietary and empty addresses are no GP talker either", Sentence("PSRF150,1") + "$,1\r", 0, 2},
        {"the case of the talker matters", Sentence("gpGGA,1") + Sentence("Gp"), 0, 2},
        {"a wrong checksum, whatever the talker", "$GPGGA,1*00\r\n$GNGGA,1*00\r\n", 2, 0},
        {"a lower-case second digit is turned away, so it counts", "$GPXXX,1*4a\r\n", 1, 0},
        {"cut or overlong sentences are not complete ones", "$GPGGA,12$GPGGA,1" + std::string(300, 'x') + "*00\r\n",
         0, 0},
    };
    for (const Case& c : cases) {
        // A fresh receiver per case, so counts from one row never carry into the next.
        CReceiver rx;
        Feed(rx, c.input);
        EXPECT_EQ(rx.parser.Sentences().checksumErrors, c.checksumErrors) << c.name;
        EXPECT_EQ(rx.parser.Sentences().unknownTalkers, c.unknownTalkers) << c.name;
    }
}

// A receiver that sends the same epochs under other talkers as well: those are
// counted, and the decoded state is the one the GP sentences alone give.
TEST(SentenceCounters, OtherTalkersDecodeNothing) {
    const std::string gp = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                           Sentence("GPGSA,A,3,04,05,,09,12,,,,,,,,2.5,1.3,2.1") +
                           Sentence("GPGSV,1,1,02,04,40,083,46,05,12,243,38") +
                           Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    std::string mixed;
    // Four talkers times four sentences makes the 16 unknown talkers expected below.
    for (const char* talker : {"GN", "GL", "GA", "GB"}) {
        // These values (time 235959, southern latitude, western longitude, 12 satellites) differ
        // from the GP epoch, so any field decoded from them would change the JSON compared below.
        mixed += Sentence(std::string(talker) + "GGA,235959,1111.111,S,02222.222,W,2,12,5.0,9.9,M,0,M,,");
        mixed += Sentence(std::string(talker) + "GSA,A,2,01,02,03,,,,,,,,,,9.9,9.9,9.9");
        mixed += Sentence(std::string(talker) + "GSV,1,1,01,70,10,100,20");
        mixed += Sentence(std::string(talker) + "RMC,235959,V,1111.111,S,02222.222,W,1,1,010199,,");
    }
    CReceiver only;
    Feed(only, gp);
    CReceiver both;
    Feed(both, gp + mixed);

    EXPECT_EQ(both.parser.Sentences().unknownTalkers, 16u);
    EXPECT_EQ(both.parser.Sentences().checksumErrors, 0u);
    // Every sentence dispatched still counts as before.
    EXPECT_EQ(both.state.sentenceCount, only.state.sentenceCount + 16);
    // Only sentenceCount may differ. Copying it over lets the JSON comparison check every other
    // field of the state.
    both.state.sentenceCount = only.state.sentenceCount;
    EXPECT_EQ(GpsStateToJson(both.state), GpsStateToJson(only.state));
}

}  // namespace
}  // namespace tarnwell::test
