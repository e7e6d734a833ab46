// A second, deliberately plain decoder written straight from the framing and
// decoding rules (one byte at a time, C library conversions), compared field by
// field with CReceiver and with `tarnwell-cli decode` over seeded hostile streams.
#include <gtest/gtest.h>

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/CliTestUtil.h"
#include "nmea/Receiver.h"
#include "nmea/StateJson.h"
#include "terminal/LineAssembler.h"

namespace tarnwell {
namespace {

// ---------------------------------------------------------------- reference

int RefAtoi(const char* s) {
    // strtoll reads base 10 and saturates at the long long limits; the clamps then map anything
    // outside int to INT_MAX or INT_MIN, so -99999999999999999999 gives INT_MIN.
    const long long v = std::strtoll(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// strtod in the C locale, whatever locale another test left behind.
double RefAtof(const char* s) {
    // Built once on first use; strtod_l with this locale reads '.' as the decimal point even while
    // a test has a decimal-comma locale active.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s, nullptr, c);
}

// Returns 1 and copies field `index` into dst when that field is present, else 0. Null pointers or
// a size below 1 return 0 with dst untouched; every other 0 still writes an empty string. A
// negative index runs the comma loop zero times and so reads field 0.
int RefGetField(const char* data, char* dst, int index, int size) {
    if (data == nullptr || dst == nullptr || size <= 0) return 0;
    if (*data == '\0') {
        dst[0] = '\0';
        return 0;
    }
    const char* p = data;
    for (int i = 0; i < index; ++i) {
        // strchr does not stop at '*', so commas after a star still count toward the index.
        p = std::strchr(p, ',');
        if (p == nullptr) {
            dst[0] = '\0';
            return 0;
        }
        ++p;
    }
    // A field that starts at a separator or at the end is absent.
    if (*p == ',' || *p == '*' || *p == '\0') {
        dst[0] = '\0';
        return 0;
    }
    int n = 0;
    while (*p != '\0' && *p != ',' && *p != '*' && n < size - 1) dst[n++] = *p++;
    // At most size - 1 characters are copied, so the result always fits with its NUL.
    dst[n] = '\0';
    return 1;
}

// Two characters from `at`, as far as the field reaches, converted like atoi.
int Piece(const char* f, size_t at) {
    // Zero-filled, and strncpy copies at most 2 bytes, so two[2] stays the terminator; a field no
    // longer than `at` gives "" and so 0. For example, "123519" at 2 gives "35".
    char two[3] = {};
    if (std::strlen(f) > at) std::strncpy(two, f + at, 2);
    return RefAtoi(two);
}

// Framer and decoders in one plain state machine fed a byte at a time; every completed sentence
// goes through Dispatch, which updates g.
class RefDecoder {
public:
    GpsState g;
    bool keepEach = false;
    std::vector<std::string> each;  // with keepEach: the state as JSON after every dispatched sentence

    RefDecoder() { Reset(); }

    // Keeps the sentence count, the GSV row index and the UTC time of day across a fresh GpsState,
    // as ResetGpsState is expected to do.
    void Reset() {
        GpsState fresh;
        fresh.sentenceCount = g.sentenceCount;
        fresh.gsvRowIndex = g.gsvRowIndex;
        fresh.utcHour = g.utcHour;
        fresh.utcMinute = g.utcMinute;
        fresh.utcSecond = g.utcSecond;
        g = fresh;
    }

    void Byte(uint8_t c) {
        switch (state_) {
        case kIdle:
            // Bytes before '$' are skipped; a '$' restarts the checksum and the length.
            if (c == '$') {
                sum_ = 0;
                len_ = 0;
                state_ = kAddress;
            }
            break;
        case kAddress:
            // Either ',' or '*' ends the address, and both are folded into the checksum; an empty
            // address is allowed.
            if (c == ',' || c == '*') {
                addr_[len_] = '\0';
                sum_ ^= c;
                len_ = 0;
                state_ = kData;
            } else {
                addr_[len_++] = static_cast<char>(c);
                sum_ ^= c;
                // An eighth address character abandons the sentence, so at most 7 characters plus
                // the NUL fill addr_.
                if (len_ == 8) state_ = kIdle;
            }
            break;
        case kData:
            // The '*' is not part of the checksum, and a CR here dispatches with no checksum test.
            // Every other byte is data, including '$', LF and NUL, though a NUL ends the string
            // that Dispatch sees.
            if (c == '*') {
                data_[len_] = '\0';
                state_ = kHigh;
            } else if (c == '\r') {
                data_[len_] = '\0';
                Dispatch();
                state_ = kIdle;
            } else {
                sum_ ^= c;
                data_[len_++] = static_cast<char>(c);
                // The 256th data character abandons the sentence, so 255 characters plus the NUL
                // fit data_.
                if (len_ == 256) state_ = kIdle;
            }
            break;
        case kHigh: {
            // Digits map by c - 48; any other byte becomes c + 9 and only its low four bits are
            // kept, so 'A' (74) and 'a' (106) both give 0xA.
            const uint8_t v = static_cast<uint8_t>(c <= 57 ? c - 48 : c + 9);
            received_ = static_cast<uint8_t>((v & 0x0F) << 4);
            state_ = kLow;
            break;
        }
        case kLow: {
            // Digits map by c - 48 and other bytes by c - 55, with no mask: 'A' gives 10 but 'a'
            // gives 42, so a lower-case low digit sets bit 5 and "6a" reads as 0x6A.
            const uint8_t v = static_cast<uint8_t>(c <= 57 ? c - 48 : c - 55);
            received_ = static_cast<uint8_t>(received_ | v);
            // A mismatch drops the sentence silently; both outcomes return to idle.
            if (received_ == sum_) Dispatch();
            state_ = kIdle;
            break;
        }
        }
    }

private:
    enum State { kIdle, kAddress, kData, kHigh, kLow };

    void Dispatch() {
        // Only exact upper-case addresses reach a decoder; any other sentence still updates the
        // UTC fields and the count.
        if (std::strcmp(addr_, "GPGGA") == 0) Gga();
        if (std::strcmp(addr_, "GPGSA") == 0) Gsa();
        if (std::strcmp(addr_, "GPGSV") == 0) Gsv();
        if (std::strcmp(addr_, "GPRMC") == 0) Rmc();
        // The UTC time is the bitwise OR of the GGA and RMC parts, so hours 12 and 1 give 13.
        g.utcHour = static_cast<uint8_t>(g.ggaHour | g.rmcHour);
        g.utcMinute = static_cast<uint8_t>(g.ggaMinute | g.rmcMinute);
        g.utcSecond = static_cast<uint8_t>(g.ggaSecond | g.rmcSecond);
        ++g.sentenceCount;
        // One snapshot after each dispatched sentence, to compare with the CLI's per-sentence
        // output.
        if (keepEach) each.push_back(GpsStateToJson(g));
    }

    // Fields go through a 25-byte buffer, so only the first 24 characters of a field are seen.
    bool Field(int i) { return RefGetField(data_, f_, i, 25) == 1; }

    // Reads hhmmss from fixed positions: "123519.00" gives 12, 35 and 19. An empty time field
    // leaves all three as they were.
    void Time(uint8_t& h, uint8_t& m, uint8_t& s) {
        if (!Field(0)) return;
        h = static_cast<uint8_t>(Piece(f_, 0));
        m = static_cast<uint8_t>(Piece(f_, 2));
        s = static_cast<uint8_t>(Piece(f_, 4));
    }

    // Degrees are the first degreeDigits characters, and the rest are minutes divided by 60:
    // "4807.038" gives 48 + 7.038 / 60 = 48.1173. The hemisphere field negates whatever value is
    // held, even when the coordinate field was empty.
    void Coordinate(int field, size_t degreeDigits, char negative, double& value) {
        if (Field(field)) {
            char deg[4] = {};
            std::strncpy(deg, f_, degreeDigits);
            // No characters after the degree digits means 0 minutes.
            const double minutes = std::strlen(f_) > degreeDigits ? RefAtof(f_ + degreeDigits) : 0.0;
            value = RefAtoi(deg) + minutes * 0.016666666666666666;
        }
        if (Field(field + 1) && f_[0] == negative) value = -value;
    }

    void Gga() {
        Time(g.ggaHour, g.ggaMinute, g.ggaSecond);
        Coordinate(1, 2, 'S', g.latitude);
        Coordinate(3, 3, 'W', g.longitude);
        // The first character minus '0', stored as a byte, so 'A' gives 17.
        if (Field(5)) g.fixQuality = static_cast<uint8_t>(f_[0] - '0');
        if (Field(7)) g.ggaHdop = RefAtof(f_);
        if (Field(8)) g.altitude = RefAtof(f_);
        ++g.ggaCount;
    }

    void Gsa() {
        if (Field(1)) g.fixType = static_cast<uint8_t>(f_[0] - '0');
        // Each of the 12 slots takes only the first two characters of its field, so 120 becomes
        // 12; empty slots become 0.
        for (int i = 0; i < 12; ++i) g.usedPrn[i] = static_cast<uint16_t>(Field(i + 2) ? Piece(f_, 0) : 0);
        // Unlike GGA, GSA overwrites the DOPs, with 0.0 for empty fields.
        g.pdop = Field(14) ? RefAtof(f_) : 0.0;
        g.hdop = Field(15) ? RefAtof(f_) : 0.0;
        g.vdop = Field(16) ? RefAtof(f_) : 0.0;
    }

    // The int result is cut to 16 bits, so 65537 gives 1.
    uint16_t Int16(int field) { return static_cast<uint16_t>(Field(field) ? RefAtoi(f_) : 0); }

    void Gsv() {
        // A missing total, or one outside 1 to 9, rejects the message before any field is stored.
        if (!Field(0)) return;
        const int count = RefAtoi(f_);
        if (count < 1 || count > 9) return;
        // An empty message number is allowed; a present one must lie in 0 to 9.
        const bool haveNumber = Field(1);
        const int number = haveNumber ? RefAtoi(f_) : 0;
        if (haveNumber && (number < 0 || number > 9)) return;
        // The in-view count is stored as given, even when it exceeds the number of rows.
        if (Field(2)) g.satsInView = static_cast<uint16_t>(RefAtoi(f_));
        for (int k = 0; k < 4; ++k) {
            const int p = 3 + 4 * k;
            // Each of the four blocks writes the row at the current index, absent blocks with
            // zeros. Only a block with a PRN advances the index, so an absent block's zeros are
            // overwritten by the next present one.
            SatInfo& row = g.sats[g.gsvRowIndex];
            const bool present = Field(p);
            row.prn = Int16(p);
            row.elevation = Int16(p + 1);
            row.azimuth = Int16(p + 2);
            row.snr = Int16(p + 3);
            row.used = 0;
            // A row is marked used only when its nonzero PRN appears in one of the used slots.
            for (uint16_t u : g.usedPrn)
                if (row.prn != 0 && u == row.prn) row.used = 1;
            // The table has 256 rows: start again at row 0 rather than run past it.
            if (present && ++g.gsvRowIndex == kSatRows) g.gsvRowIndex = 0;
        }
        // Only the message whose number equals the total ends the group; if the final messages are
        // lost, the index keeps running.
        if (haveNumber && number == count) g.gsvRowIndex = 0;
    }

    void Rmc() {
        Time(g.rmcHour, g.rmcMinute, g.rmcSecond);
        // The status is the first character of its field, or 'V' when the field is empty.
        g.rmcStatus = Field(1) ? f_[0] : 'V';
        if (Field(8)) {
            g.utcDay = static_cast<uint8_t>(Piece(f_, 0));
            g.utcMonth = static_cast<uint8_t>(Piece(f_, 2));
            // Reads ddmmyy, and the two-digit year is added to 2000, so 230394 gives 23, 3 and
            // 2094.
            g.utcYear = static_cast<uint16_t>(Piece(f_, 4) + 2000);
        }
    }

    State state_ = kIdle;
    uint8_t sum_ = 0;
    uint8_t received_ = 0;
    size_t len_ = 0;
    char addr_[8] = {};
    char data_[256] = {};
    char f_[25] = {};
};

// Lines are complete once both CR and LF have been seen; a line that reaches
// 4096 bytes is passed on as it is. An unfinished last line is never passed on.
template <typename OnLine>
void RefLines(const std::string& bytes, OnLine onLine) {
    // CR and LF may come in either order and need not be adjacent; both flags reset with each line
    // passed on.
    std::string line;
    bool cr = false, lf = false;
    for (char c : bytes) {
        line += c;
        cr = cr || c == '\r';
        lf = lf || c == '\n';
        if ((cr && lf) || line.size() == 4096) {
            onLine(line);
            line.clear();
            cr = lf = false;
        }
    }
}

// Counts the bytes that line mode passes to the parser, which leaves out an unfinished last line.
size_t LinedBytes(const std::string& bytes) {
    size_t n = 0;
    RefLines(bytes, [&n](const std::string& line) { n += line.size(); });
    return n;
}

// ---------------------------------------------------------------- streams

class StreamMaker {
public:
    explicit StreamMaker(uint32_t seed) : rng_(seed) {}

    // Uniform in 0 to n - 1; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int percent) { return Pick(100) < percent; }

    std::string Digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
        return s;
    }

    // A field value: mostly plausible, sometimes something the conversions must survive.
    std::string Value(const std::string& plausible) {
        static const char* const kOdd[] = {"",        "-5",      " 7",           "+12",          "1e3",   "inf", "-INF",
                                           "nan",     "0x1p4",   "99999999999",  "-99999999999", "A",     "a",   "12.5.3",
                                           "4294967301", "65537", "0000000000000000000000000000042", "\t9",   "9 ",  "1E-320",
                                           "1e400",   "-0"};
        // 85 percent of values are the plausible text. The rest come from kOdd to exercise signs,
        // blanks, hex, infinities, overflow and truncation.
        if (Chance(85)) return plausible;
        return kOdd[Pick(static_cast<int>(std::size(kOdd)))];
    }

    std::string Gga() {
        return "GPGGA," + Value(Digits(6) + "." + Digits(2)) + "," + Value(Digits(4) + "." + Digits(4)) + "," +
               Value(Chance(50) ? "N" : "S") + "," + Value(Digits(5) + "." + Digits(4)) + "," +
               Value(Chance(50) ? "E" : "W") + "," + Value(Digits(1)) + "," + Value(Digits(2)) + "," +
               Value(Digits(1) + "." + Digits(1)) + "," + Value(Digits(3) + "." + Digits(1)) + ",M,46.9,M,,";
    }

    std::string Gsa() {
        std::string s = "GPGSA," + Value("A") + "," + Value(std::to_string(1 + Pick(3)));
        for (int i = 0; i < 12; ++i) s += "," + (Chance(60) ? Value(std::to_string(1 + Pick(200))) : "");
        for (int i = 0; i < 3; ++i) s += "," + Value(Digits(1) + "." + Digits(1));
        return s;
    }

    std::string Gsv() {
        // Mostly a total of 1 to 4 with a number inside it; one time in ten either may be anything
        // from 0 to 11, which reaches rejected values.
        const int count = Chance(90) ? 1 + Pick(4) : Pick(12);
        const int number = Chance(90) ? 1 + Pick(count > 0 ? count : 1) : Pick(12);
        // One message in twenty has an empty number, which never ends a group.
        std::string s = "GPGSV," + Value(std::to_string(count)) + "," + (Chance(5) ? "" : Value(std::to_string(number))) +
                        "," + Value(std::to_string(Pick(40)));
        // Zero to four blocks; a block has an empty PRN 15 percent of the time and an empty SNR 20
        // percent of the time.
        const int blocks = Pick(5);
        for (int k = 0; k < blocks; ++k) {
            s += "," + (Chance(85) ? Value(std::to_string(1 + Pick(200))) : "") + "," + Value(std::to_string(Pick(91))) +
                 "," + Value(std::to_string(Pick(360))) + "," + (Chance(80) ? Value(std::to_string(Pick(60))) : "");
        }
        return s;
    }

    std::string Rmc() {
        return "GPRMC," + Value(Digits(6) + ".000") + "," + Value(Chance(70) ? "A" : "V") + ",4807.038,N,01131.000,E,0.0," +
               "0.0," + Value(Digits(6)) + ",,";
    }

    std::string Body() {
        switch (Pick(4)) {
        case 0: return Gga();
        case 1: return Gsa();
        case 2: return Gsv();
        default: return Rmc();
        }
    }

    static std::string Checksum(const std::string& body, bool lower) {
        uint8_t x = 0;
        for (char c : body) x = static_cast<uint8_t>(x ^ static_cast<uint8_t>(c));
        char hex[3];
        // lower selects lower-case hex digits, which the framer reads differently in the second
        // position.
        std::snprintf(hex, sizeof hex, lower ? "%02x" : "%02X", x);
        return hex;
    }

    std::string Sentence(const std::string& body) { return "$" + body + "*" + Checksum(body, false) + "\r\n"; }

    // Bytes drawn from what framing reacts to, plus some anywhere in 0..255.
    std::string Noise(int n, bool anyByte) {
        // Repeated characters weight the draw toward framing bytes; sizeof counts the terminating
        // NUL, so both the listed NUL and the terminator can be drawn.
        static const char kAlphabet[] = "$$,,,**\r\r\n\n0123456789ABCDEFabcdef.-+ GPSVRMAxz\0";
        std::string s;
        for (int i = 0; i < n; ++i)
            s += anyByte ? static_cast<char>(Pick(256)) : kAlphabet[Pick(static_cast<int>(sizeof kAlphabet))];
        return s;
    }

    std::mt19937 rng_;
};

enum class Kind { kLostGroupEnds, kClean, kBadChecksum, kLowerCase, kTruncated, kOverLong, kOtherTalkers, kNoChecksum, kRandomBytes, kNmeaNoise, kLfOnly, kMixed };

// Builds 400 items, each shaped by `kind`; a body is drawn first for every item, even for kinds
// that ignore it.
std::string MakeStream(Kind kind, uint32_t seed) {
    StreamMaker m(seed);
    std::string s;
    for (int i = 0; i < 400; ++i) {
        const std::string body = m.Body();
        Kind k = kind;
        // Pick(kMixed) yields the value of each kind listed before kMixed, never kMixed itself.
        if (kind == Kind::kMixed) k = static_cast<Kind>(m.Pick(static_cast<int>(Kind::kMixed)));
        switch (k) {
        case Kind::kClean: s += m.Sentence(body); break;
        // Total 9 with number 1 never closes the group, and the middle block is empty, so each
        // message moves the row index on by up to two across all 400 messages.
        case Kind::kLostGroupEnds: s += m.Sentence("GPGSV,9,1," + m.Value("12") + ",5,10,20,30,,,,," + m.Value("7") + ",1,2,3"); break;
        case Kind::kBadChecksum: {
            std::string sum = StreamMaker::Checksum(body, false);
            // Half the time one digit is replaced from a set holding every upper-case hex digit,
            // the right one included, plus a letter past F, '*' and CR.
            if (m.Chance(50)) sum[static_cast<size_t>(m.Pick(2))] = "0123456789ABCDEFG*\r"[m.Pick(19)];
            s += "$" + body + "*" + sum + "\r\n";
            break;
        }
        case Kind::kLowerCase: s += "$" + body + "*" + StreamMaker::Checksum(body, true) + "\r\n"; break;
        case Kind::kTruncated:
            // A sentence is body + 6 bytes long and the cut keeps 0 to body + 5 bytes, so at least
            // the final LF is lost; half the time a line end follows.
            s += m.Sentence(body).substr(0, static_cast<size_t>(m.Pick(static_cast<int>(body.size()) + 6)));
            if (m.Chance(50)) s += m.Chance(50) ? "\r\n" : "\n";
            break;
        case Kind::kOverLong: {
            std::string b = body;
            // Up to three leading X characters give addresses of 6 to 8 characters, the last of
            // which is abandoned. The other branch appends a field of 130 to 229 digits, which can
            // push the data past 255 characters.
            if (m.Chance(50)) b.insert(0, std::string(static_cast<size_t>(1 + m.Pick(3)), 'X'));
            else b += "," + std::string(static_cast<size_t>(130 + m.Pick(100)), static_cast<char>('0' + m.Pick(10)));
            s += m.Sentence(b);
            break;
        }
        case Kind::kOtherTalkers: {
            static const char* const kTalkers[] = {"GN", "GL", "GA", "gp", "BD", "GP"};
            std::string b = body;
            // GP is among the replacements, so some sentences stay decodable; one in five also
            // gets ZDA or lower-case gga as its type.
            b.replace(0, 2, kTalkers[m.Pick(6)]);
            if (m.Chance(20)) b.replace(2, 3, m.Chance(50) ? "ZDA" : "gga");
            s += m.Sentence(b);
            break;
        }
        // No checksum, ended by CR LF or by LF CR; in raw mode both end at the CR.
        case Kind::kNoChecksum: s += "$" + body + (m.Chance(70) ? "\r\n" : "\n\r"); break;
        case Kind::kRandomBytes: s += m.Noise(60, true); break;
        case Kind::kNmeaNoise: s += m.Noise(60, false); break;
        // Without a CR, line mode passes a line on only once it reaches 4096 bytes, so sentences
        // arrive cut across lines.
        case Kind::kLfOnly: s += "$" + body + "*" + StreamMaker::Checksum(body, false) + "\n"; break;
        case Kind::kMixed: break;
        }
    }
    return s;
}

// ---------------------------------------------------------------- comparison

bool SameDouble(double a, double b) {
    // A bit comparison tells 0.0 from -0.0, which == would not; any two NaNs count as equal.
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameState(const GpsState& want, const GpsState& got, const std::string& where) {
    SCOPED_TRACE(where);
// Unary + promotes uint8_t and char fields to int, so failures print numbers rather than
// characters.
#define SAME(f) EXPECT_EQ(+want.f, +got.f) << #f
#define SAME_D(f) EXPECT_TRUE(SameDouble(want.f, got.f)) << #f << ": " << want.f << " vs " << got.f
    SAME(utcHour); SAME(utcMinute); SAME(utcSecond); SAME(sentenceCount);
    SAME(ggaHour); SAME(ggaMinute); SAME(ggaSecond); SAME_D(latitude); SAME_D(longitude);
    SAME(fixQuality); SAME_D(ggaHdop); SAME_D(altitude); SAME(ggaCount);
    SAME(fixType); SAME_D(pdop); SAME_D(hdop); SAME_D(vdop);
    for (int i = 0; i < kUsedPrnSlots; ++i) SAME(usedPrn[i]) << " slot " << i;
    SAME(satsInView); SAME(gsvRowIndex);
    for (int i = 0; i < kSatRows; ++i) {
        SAME(sats[i].prn) << " row " << i; SAME(sats[i].snr) << " row " << i; SAME(sats[i].used) << " row " << i;
        SAME(sats[i].azimuth) << " row " << i; SAME(sats[i].elevation) << " row " << i;
    }
    SAME(rmcHour); SAME(rmcMinute); SAME(rmcSecond); SAME(rmcStatus); SAME(utcDay); SAME(utcMonth); SAME(utcYear);
#undef SAME
#undef SAME_D
}

struct RefRun {
    GpsState state;
    std::string each;  // one JSON line per dispatched sentence
};

// In line mode only completed lines from RefLines reach the decoder; with each set, the JSON
// snapshots are joined one per line.
RefRun Reference(const std::string& bytes, bool lines, bool each = false) {
    RefDecoder ref;
    ref.keepEach = each;
    auto feed = [&ref](const std::string& b) {
        for (char c : b) ref.Byte(static_cast<uint8_t>(c));
    };
    if (lines) RefLines(bytes, feed);
    else feed(bytes);
    RefRun run{ref.g, {}};
    for (const std::string& j : ref.each) run.each += j + "\n";
    return run;
}

// Production decoder in chunks of random size, to cross every block boundary.
void Production(CReceiver& rx, const std::string& bytes, bool lines, uint32_t seed) {
    // Chunks of 1 to 700 bytes come from a seed, so any failure can be replayed; in line mode the
    // bytes pass through CLineAssembler first.
    std::mt19937 rng(seed);
    CLineAssembler assembler;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t n = std::min(bytes.size() - at, static_cast<size_t>(std::uniform_int_distribution<int>(1, 700)(rng)));
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        if (lines) assembler.Feed(p, n, [&rx](std::string_view l) { rx.parser.FeedBytes(l.data(), l.size()); });
        else rx.parser.FeedBytes(p, n);
        at += n;
    }
}

struct StreamCase {
    const char* name;
    Kind kind;
};

const StreamCase kStreams[] = {
    {"lost-group-ends", Kind::kLostGroupEnds},
    {"clean", Kind::kClean},
    {"bad-checksums", Kind::kBadChecksum},
    {"lower-case-digits", Kind::kLowerCase},
    {"truncated", Kind::kTruncated},
    {"over-long", Kind::kOverLong},
    {"other-talkers", Kind::kOtherTalkers},
    {"no-checksum", Kind::kNoChecksum},
    {"random-bytes", Kind::kRandomBytes},
    {"nmea-alphabet-noise", Kind::kNmeaNoise},
    {"lf-only-so-lines-come-in-pieces", Kind::kLfOnly},
    {"mixed", Kind::kMixed},
};

TEST(ReferenceDecoder, AgreesWithReceiverOnHostileStreams) {
    for (const StreamCase& c : kStreams) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            const std::string bytes = MakeStream(c.kind, seed);
            for (bool lines : {false, true}) {
                CReceiver rx;
                rx.parser.Counters().progressThreshold = 999;
                Production(rx, bytes, lines, seed);
                const std::string where = std::string(c.name) + " seed " + std::to_string(seed) + (lines ? " lines" : " raw");
                ExpectSameState(Reference(bytes, lines).state, rx.state, where);
                // Every byte fed counts; the step advances each time the count passes 999.
                const int64_t fed = static_cast<int64_t>(lines ? LinedBytes(bytes) : bytes.size());
                // For example, 2500 bytes fed give step 2 and a remainder of 500.
                EXPECT_EQ(fed / 1000, rx.parser.Counters().progressStep) << where;
                EXPECT_EQ(fed % 1000, rx.parser.Counters().fedBytes) << where;
                // Done once per stream kind, on the raw run of seed 1.
                if (seed == 1 && !lines) {
                    // A fresh measurement keeps the sentence count, the GSV row index and the UTC time.
                    RefDecoder ref;
                    for (char b : bytes) ref.Byte(static_cast<uint8_t>(b));
                    ref.Reset();
                    ResetGpsState(rx.state);
                    ExpectSameState(ref.g, rx.state, where + " after reset");
                }
                // Stops at the first failing run to keep the output short.
                if (HasFailure()) return;
            }
        }
    }
}

TEST(ReferenceDecoder, GetFieldAgreesOnRandomDataAndSizes) {
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        std::string data;
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int k = 0; k < n; ++k) data += ",,*abc0123456789012345"[std::uniform_int_distribution<int>(0, 21)(rng)];
        // Index -1 and sizes -1 and 0 are included to reach the rejecting paths.
        const int index = std::uniform_int_distribution<int>(-1, 8)(rng);
        const int size = std::uniform_int_distribution<int>(-1, 30)(rng);
        char want[40], got[40];
        // Both buffers start identical and are compared in full, so bytes written beyond the
        // terminator must match too.
        std::memset(want, '#', sizeof want);
        std::memset(got, '#', sizeof got);
        const int w = RefGetField(data.c_str(), want, index, size);
        ASSERT_EQ(w, CNmeaParser::GetField(data.c_str(), got, index, size)) << data << " " << index << " " << size;
        ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << data << " " << index << " " << size;
    }
    char untouched[4] = "xyz";
    EXPECT_EQ(0, CNmeaParser::GetField(nullptr, untouched, 0, 25));
    EXPECT_EQ(0, CNmeaParser::GetField("a", nullptr, 0, 25));
    EXPECT_STREQ("xyz", untouched);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR and LF bytes exactly as generated.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs decode raw and with --lines, each with and without --each. With --each it must print one
// JSON line per dispatched sentence; without it, a single JSON line of the final state.
void ExpectCliAgrees(const std::string& path, const std::string& bytes, const std::string& name) {
    for (bool lines : {false, true}) {
        const RefRun ref = Reference(bytes, lines, true);
        for (bool each : {false, true}) {
            SCOPED_TRACE(name + (lines ? " --lines" : " raw") + (each ? " --each" : ""));
            const test::CliResult r =
                test::RunCli(std::string("decode") + (each ? " --each" : "") + (lines ? " --lines" : "") + " '" + path + "'", "refdec");
            ASSERT_EQ(0, r.exitCode) << r.err;
            EXPECT_EQ(each ? ref.each : GpsStateToJson(ref.state) + "\n", r.out);
        }
    }
}

TEST(ReferenceDecoder, CliAgreesOnHostileStreamsAndRecordings) {
    const std::string dir = ::testing::TempDir();
    for (const StreamCase& c : kStreams) {
        const std::string path = dir + "refdec-" + c.name + ".nmea";
        const std::string bytes = MakeStream(c.kind, 7);
        WriteFile(path, bytes);
        ExpectCliAgrees(path, bytes, c.name);
        std::remove(path.c_str());
    }
    // A stored recording, found relative to TARNWELL_TEST_DATA.
    const std::string sample = std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea";
    ExpectCliAgrees(sample, test::ReadWhole(sample), "walk-90s");
}

TEST(ReferenceDecoder, AgreesOnSimulatorRecordingWithFaults) {
    for (int seed : {3, 11}) {
        const std::string path = ::testing::TempDir() + "refdec-sim-" + std::to_string(seed) + ".nmea";
        // The simulator's own output with fault options turned on; it must run cleanly and produce
        // more than 100000 bytes before it is compared.
        const test::CliResult sim = test::RunCli("sim --stdout --no-pacing --duration 600 --seed " + std::to_string(seed) +
                                                     " --checksum-errors 0.1 --truncate 0.1 --garbage 0.1 --other-talkers",
                                                 "refdec-sim");
        ASSERT_EQ(0, sim.exitCode) << sim.err;
        ASSERT_GT(sim.out.size(), 100000u);
        for (bool lines : {false, true}) {
            CReceiver rx;
            Production(rx, sim.out, lines, static_cast<uint32_t>(seed));
            // The production decoder is compared in memory first; then the same bytes go through
            // the CLI from a file.
            ExpectSameState(Reference(sim.out, lines).state, rx.state, "sim seed " + std::to_string(seed));
        }
        WriteFile(path, sim.out);
        ExpectCliAgrees(path, sim.out, "sim");
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace tarnwell
