/*
 * Checks the locale-independent number conversions and the field splitter against C library
 * behaviour. CAtoi runs on fixed texts, CAtof is compared with strtod on fixed and random texts
 * and under a decimal-comma locale, and NmeaFields is compared with GetField using 25-byte buffers
 * on random data.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "common/CommaLocale.h"
#include "nmea/CConvert.h"
#include "nmea/Fields.h"
#include "nmea/NmeaParser.h"

namespace tarnwell {
namespace {

TEST(CAtoi, Cases) {
    struct Case {
        std::string_view text;
        int32_t value;
    };
    // Leading blanks and a sign are accepted, the first non-digit ends the number, out-of-range
    // values saturate at the int32 limits, and the embedded NUL of the last text ends it at 12.
    const Case cases[] = {
        {"42", 42},
        {"  \t-17x", -17},
        {"+8", 8},
        {"", 0},
        {"x5", 0},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
        {std::string_view("12\0" "34", 5), 12},
    };
    for (const auto& c : cases) EXPECT_EQ(CAtoi(c.text), c.value) << c.text;
}

TEST(CAtof, AgreesWithStrtodInTheCLocale) {
    const char* texts[] = {"0.9",    "545.4",  " -12.5e-3", "+1e3",  "1e",     "1e+",    "inf",   "-Infinity",
                           "0x1p4",  "0X1.8",  ".5",        "5.",    "abc",    "",       "--5",   "1e400",
                           "-1e400", "4.9e-324", "2.5e-320", "07.038", "00", "nanx", "+-1", "0x"};
    for (const char* t : texts) {
        // strtod follows the process locale, so this expectation holds only while the C locale is
        // in force.
        const double expected = std::strtod(t, nullptr);
        const double got = CAtof(t);
        // NaN never compares equal, so NaN results are matched by kind only.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << t;
        } else {
            EXPECT_EQ(got, expected) << t;
        }
    }
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        char buf[40];
        // Random texts with up to five integer and eleven fractional digits, compared exactly
        // through ASSERT_EQ so the first mismatch stops the loop.
        std::snprintf(buf, sizeof buf, "%llu.%llu", static_cast<unsigned long long>(rng() % 100000),
                      static_cast<unsigned long long>(rng() % 100000000000ULL));
        ASSERT_EQ(CAtof(buf), std::strtod(buf, nullptr)) << buf;
    }
}

TEST(CAtof, IgnoresTheProcessLocale) {
    const test::ScopedNumericLocale comma(test::CommaLocale(::testing::TempDir()));
    // Skipped rather than failed when no comma locale can be built.
    if (!comma.Active()) GTEST_SKIP() << "no locale sources to build a decimal-comma locale from";
    EXPECT_EQ(std::strtod("545.4", nullptr), 545.0);  // the C library now stops at the '.'
    EXPECT_EQ(CAtof("545.4"), 545.4);
    EXPECT_EQ(CAtof("0x1.8p4"), 24.0);
    EXPECT_EQ(CAtof("1.25e300"), 1.25e300);
}

TEST(NmeaFields, SameAsGetFieldWithSize25) {
    std::mt19937 rng(5);
    // Extra commas and stars make empty and cut fields common.
    const char alphabet[] = ",,,**abc0123456789.";
    for (int i = 0; i < 5000; ++i) {
        std::string data;
        const size_t len = rng() % 70;
        for (size_t k = 0; k < len; ++k) data += alphabet[rng() % (sizeof alphabet - 1)];
        const NmeaFields fields(data);
        for (int index = 0; index <= NmeaFields::kMaxIndex; ++index) {
            char dest[25];
            const int present = CNmeaParser::GetField(data.c_str(), dest, index, 25);
            ASSERT_EQ(fields.Present(index), present == 1) << data << " #" << index;
            ASSERT_EQ(fields.Get(index), std::string_view(dest)) << data << " #" << index;
        }
    }
}

}  // namespace
}  // namespace tarnwell
