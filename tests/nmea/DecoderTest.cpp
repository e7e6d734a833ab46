/*
 * Feeds checksummed sentences into a CReceiver and checks the GpsState each decoder leaves. GGA
 * sets position, time and fix quality; GSA sets the slots and DOPs; GSV sets the satellite rows
 * and a row index that spans a message group; RMC sets time, status and date. Further tests cover
 * how GGA and RMC time combine into the UTC fields, which addresses are decoded at all, and what
 * ResetGpsState and ClearSatellites keep.
 */
#include <gtest/gtest.h>

#include "NmeaTestUtil.h"
#include "nmea/Dispatch.h"

namespace tarnwell::test {
namespace {

const std::string kGga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

TEST(Gga, ReferenceSentence) {
    CReceiver rx;
    Feed(rx, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    const GpsState& s = rx.state;
    EXPECT_EQ(s.ggaHour, 12);
    EXPECT_EQ(s.ggaMinute, 35);
    EXPECT_EQ(s.ggaSecond, 19);
    // DOUBLE_EQ against the same multiply-by-1/60 form pins the exact formula; 48.1173 is matched
    // only to within rounding.
    EXPECT_DOUBLE_EQ(s.latitude, 48.0 + 7.038 * 0.016666666666666666);
    EXPECT_NEAR(s.latitude, 48.1173, 1e-12);
    EXPECT_DOUBLE_EQ(s.longitude, 11.0 + 31.0 * 0.016666666666666666);
    EXPECT_EQ(s.fixQuality, 1);
    EXPECT_DOUBLE_EQ(s.ggaHdop, 0.9);
    EXPECT_DOUBLE_EQ(s.altitude, 545.4);
    EXPECT_EQ(s.ggaCount, 1);
    EXPECT_EQ(s.sentenceCount, 1);
    EXPECT_EQ(s.utcHour, 12);
    EXPECT_EQ(s.utcMinute, 35);
    EXPECT_EQ(s.utcSecond, 19);
}

TEST(Gga, HemispheresAndKeptValues) {
    CReceiver rx;
    Feed(rx, Sentence("GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_LT(rx.state.latitude, -48.0);
    EXPECT_LT(rx.state.longitude, -11.0);

    // Empty coordinates keep the old values, and a present S/W negates what is kept.
    Feed(rx, Sentence("GPGGA,123520,,S,,E,,,,,M,,M,,"));
    EXPECT_GT(rx.state.latitude, 48.0);
    EXPECT_LT(rx.state.longitude, -11.0);
    EXPECT_EQ(rx.state.fixQuality, 1);
    EXPECT_DOUBLE_EQ(rx.state.altitude, 545.4);
    EXPECT_EQ(rx.state.ggaSecond, 20);
    EXPECT_EQ(rx.state.ggaCount, 2);
}

TEST(Gga, ConversionsFollowC) {
    struct Case {
        const char* body;
        uint8_t fixQuality;
        double altitude;
        double latitude;
    };
    // The degree part is the first two characters and the minutes are the rest: 0030.5 gives 0 +
    // 30.5 / 60, ab12.0 gives 0 + 12.0 / 60 = 0.2, and fix quality is the first character minus
    // '0', so 'A' gives 17.
    const Case cases[] = {
        {"GPGGA,,48,N,,,A,,,1e3,M", 17, 1000.0, 48.0},          // 'A' - '0'; minutes missing
        {"GPGGA,,4830,N,,,9,,,-12.5xyz,M", 9, -12.5, 48.5},     // trailing junk ignored
        {"GPGGA,,0030.5,N,,,0,,,0x10,M", 0, 16.0, 30.5 / 60.0},  // hex float as strtod reads it
        {"GPGGA,,ab12.0,N,,,1,,,abc,M", 1, 0.0, 0.2},            // non-numbers read as 0
    };
    for (const auto& c : cases) {
        CReceiver rx;
        Feed(rx, Sentence(c.body));
        EXPECT_EQ(rx.state.fixQuality, c.fixQuality) << c.body;
        EXPECT_DOUBLE_EQ(rx.state.altitude, c.altitude) << c.body;
        EXPECT_DOUBLE_EQ(rx.state.latitude, c.latitude) << c.body;
    }
}

TEST(Gsa, SlotsAndDops) {
    CReceiver rx;
    Feed(rx, Sentence("GPGSA,A,3,04,05,120,,,,,,,,,,1.8,0.9,1.5"));
    EXPECT_EQ(rx.state.fixType, 3);
    const uint16_t expected[12] = {4, 5, 12};  // a three-digit PRN keeps its first two digits
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rx.state.usedPrn[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(rx.state.pdop, 1.8);
    EXPECT_DOUBLE_EQ(rx.state.vdop, 1.5);

    // The empty fix-type field keeps 3, slot 0 reads 07 as 7, and every DOP field is overwritten,
    // with 0.0 where the field is empty.
    Feed(rx, Sentence("GPGSA,A,,07,,,,,,,,,,,,,0.7,"));
    EXPECT_EQ(rx.state.fixType, 3);  // kept
    EXPECT_EQ(rx.state.usedPrn[0], 7);
    EXPECT_EQ(rx.state.usedPrn[1], 0);
    EXPECT_DOUBLE_EQ(rx.state.pdop, 0.0);  // else 0.0
    EXPECT_DOUBLE_EQ(rx.state.hdop, 0.7);
    EXPECT_DOUBLE_EQ(rx.state.vdop, 0.0);
}

// Builds one GSV message: total, number and in-view count, then one block per PRN with elevation
// 45, azimuth 180 and SNR prn % 50.
std::string Gsv(int total, int number, int inView, const std::vector<int>& prns) {
    std::string body = "GPGSV," + std::to_string(total) + "," + std::to_string(number) + "," + std::to_string(inView);
    for (int prn : prns) body += "," + std::to_string(prn) + ",45,180," + std::to_string(prn % 50);
    return Sentence(body);
}

TEST(Gsv, GroupFillsRowsAndWrapsIndex) {
    CReceiver rx;
    GpsState& s = rx.state;
    // Rows prefilled with 99 show which rows the messages overwrite.
    for (int r = 0; r < 14; ++r) s.sats[r].prn = 99;  // older contents
    Feed(rx, Sentence("GPGSA,A,3,05,,,,,,,,,,,,,,"));
    Feed(rx, Gsv(3, 1, 10, {1, 2, 3, 5}));
    Feed(rx, Gsv(3, 2, 10, {6, 7, 8, 9}));
    // Two messages of four blocks each advance the index to 8; the third message has a number
    // equal to its total, which sends the index back to 0.
    EXPECT_EQ(s.gsvRowIndex, 8);
    Feed(rx, Gsv(3, 3, 10, {10, 11}));
    EXPECT_EQ(s.gsvRowIndex, 0);
    EXPECT_EQ(s.satsInView, 10);
    EXPECT_EQ(s.sats[9].prn, 11);
    EXPECT_EQ(s.sats[9].elevation, 45);
    EXPECT_EQ(s.sats[9].azimuth, 180);
    EXPECT_EQ(s.sats[9].snr, 11);
    EXPECT_EQ(s.sats[3].used, 1);  // PRN 5 is in usedPrn
    EXPECT_EQ(s.sats[2].used, 0);
    // The two empty blocks of the last message write zeros into row 10; row 11 on keep theirs.
    EXPECT_EQ(s.sats[10].prn, 0);
    EXPECT_EQ(s.sats[11].prn, 99);
}

TEST(Gsv, InvalidCountsChangeNothing) {
    // Total 0, total 10, number 10, an empty total and number -1 each reject the message before
    // anything is stored, yet the sentence is still counted.
    for (const std::string& bad : {Gsv(0, 1, 4, {1}), Gsv(10, 1, 4, {1}), Gsv(3, 10, 4, {1}),
                                   Sentence("GPGSV,,1,4,01,45,180,30"), Sentence("GPGSV,3,-1,4,01,45,180,30")}) {
        CReceiver rx;
        Feed(rx, bad);
        EXPECT_EQ(rx.state.satsInView, 0) << bad;
        EXPECT_EQ(rx.state.sats[0].prn, 0) << bad;
        EXPECT_EQ(rx.state.sentenceCount, 1) << bad;
    }
}

TEST(Gsv, LostMessagesAndOpenCases) {
    CReceiver rx;
    GpsState& s = rx.state;
    Feed(rx, Gsv(3, 1, 12, {1, 2, 3, 4}));
    // A repeated message 1 does not restart the group: the index goes on from 4 to 8, and row 4
    // holds PRN 1 of the second copy.
    Feed(rx, Gsv(3, 1, 12, {1, 2, 3, 4}));  // messages 2 and 3 lost
    EXPECT_EQ(s.gsvRowIndex, 8);
    EXPECT_EQ(s.sats[4].prn, 1);

    // An empty message number: the satellites are stored, the group does not end.
    Feed(rx, Sentence("GPGSV,1,,12,20,10,100,30"));
    EXPECT_EQ(s.sats[8].prn, 20);
    EXPECT_EQ(s.gsvRowIndex, 9);

    // An index that would run off the table starts again at row 0.
    for (int i = 0; i < 80; ++i) Feed(rx, Gsv(9, 1, 4, {31, 32, 33, 34}));
    EXPECT_GE(s.gsvRowIndex, 0);
    EXPECT_LT(s.gsvRowIndex, kSatRows);

    // An empty PRN block writes zeros that the next present block overwrites.
    CReceiver rx2;
    // The first block has an empty PRN: its zeros go into row 0 without moving the index, and PRN
    // 07 then writes row 0 and moves the index to 1.
    Feed(rx2, Sentence("GPGSV,2,1,8,,10,20,30,07,11,21,31"));
    EXPECT_EQ(rx2.state.sats[0].prn, 7);
    EXPECT_EQ(rx2.state.sats[0].elevation, 11);
    EXPECT_EQ(rx2.state.gsvRowIndex, 1);
}

TEST(Gsv, ThreeDigitUsedPrnNeverMatches) {
    CReceiver rx;
    // The used slot keeps only 12 of 120, so the satellite with PRN 120 is never marked used.
    Feed(rx, Sentence("GPGSA,A,3,120,,,,,,,,,,,,,,"));
    Feed(rx, Gsv(1, 1, 1, {120}));
    EXPECT_EQ(rx.state.sats[0].prn, 120);
    EXPECT_EQ(rx.state.sats[0].used, 0);
    EXPECT_EQ(IsPrnUsed(rx.state, 0), 0);
}

TEST(Rmc, TimeStatusDate) {
    CReceiver rx;
    Feed(rx, Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    EXPECT_EQ(rx.state.rmcHour, 12);
    EXPECT_EQ(rx.state.rmcStatus, 'A');
    EXPECT_EQ(rx.state.utcDay, 23);
    EXPECT_EQ(rx.state.utcMonth, 3);
    // Date field 230394 gives day 23, month 3 and year 94 + 2000.
    EXPECT_EQ(rx.state.utcYear, 2094);
    Feed(rx, Sentence("GPRMC,010203,,,,,,,,,,"));
    EXPECT_EQ(rx.state.rmcStatus, 'V');  // else V
    EXPECT_EQ(rx.state.utcDay, 23);      // kept
    EXPECT_EQ(rx.state.utcYear, 2094);
}

TEST(Dispatch, UtcIsOrOfGgaAndRmcAndOtherAddressesOnlyCount) {
    CReceiver rx;
    Feed(rx, Sentence("GPGGA,120000,,,,,,,,,,,,,"));
    Feed(rx, Sentence("GPRMC,010203,A,,,,,,,,,"));
    // The UTC fields are the bitwise OR of the GGA and RMC parts: hour 12 | 1 = 13, minute 0 | 2,
    // second 0 | 3.
    EXPECT_EQ(rx.state.utcHour, 12 | 1);
    EXPECT_EQ(rx.state.utcMinute, 2);
    EXPECT_EQ(rx.state.utcSecond, 3);

    CReceiver other;
    // Only the exact address GPGGA is decoded; another talker, lower case or another sentence type
    // is counted and changes nothing else.
    for (const char* body : {"GNGGA,123519,4807.038,N,,,1,,,,", "gpgga,123519,4807.038,N,,,1,,,,", "GPZDA,1,2,3"}) {
        Feed(other, Sentence(body));
    }
    EXPECT_EQ(other.state.sentenceCount, 3);
    EXPECT_EQ(other.state.ggaCount, 0);
    EXPECT_EQ(other.state.latitude, 0.0);
}

TEST(ResetGpsState, KeepsCountersIndexAndTimeOfDay) {
    CReceiver rx;
    Feed(rx, Sentence(kGga));
    Feed(rx, Sentence("GPGSA,A,3,05,,,,,,,,,,,1.0,1.0,1.0"));
    Feed(rx, Gsv(2, 1, 6, {5, 6, 7, 8}));
    Feed(rx, Sentence("GPRMC,123519,A,,,,,,,230394,,"));
    // After one GGA, one GSA, one RMC and a GSV message 1 of 2 with four blocks, the reset keeps
    // the sentence count 4, row index 4 and the UTC hour, and restores defaults everywhere else.
    ResetGpsState(rx.state);
    const GpsState& s = rx.state;
    EXPECT_EQ(s.sentenceCount, 4);
    EXPECT_EQ(s.gsvRowIndex, 4);
    EXPECT_EQ(s.utcHour, 12);
    EXPECT_EQ(s.ggaCount, 0);
    EXPECT_EQ(s.ggaHour, 0);
    EXPECT_EQ(s.latitude, 0.0);
    EXPECT_EQ(s.fixType, 1);
    EXPECT_EQ(s.rmcStatus, 'V');
    EXPECT_EQ(s.utcDay, 1);
    EXPECT_EQ(s.utcMonth, 1);
    EXPECT_EQ(s.utcYear, 2000);
    EXPECT_EQ(s.satsInView, 0);
    EXPECT_EQ(s.sats[0].prn, 0);
    EXPECT_EQ(s.usedPrn[0], 0);

    Feed(rx, Gsv(1, 1, 2, {9, 10}));
    // The GSV with total 1 writes rows 4 and 5 and ends its group; ClearSatellites then empties
    // row 4 again and zeroes the in-view count.
    ClearSatellites(rx.state);
    EXPECT_EQ(s.satsInView, 0);
    EXPECT_EQ(s.sats[4].prn, 0);
}

}  // namespace
}  // namespace tarnwell::test
