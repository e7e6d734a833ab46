#pragma once
// Building blocks for writing NMEA sentences, independent of the process
// locale (no printf family: the GUI switches LC_NUMERIC).

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

// XOR of every character of `body` (the text between '$' and '*').
uint8_t NmeaChecksum(std::string_view body);

// Appends "$<body>*HH\r\n".
void AppendSentence(std::string& out, std::string_view body);

// Decimal integer, zero-padded to `width` digits (a minus sign is extra).
void AppendInt(std::string& out, int64_t value, int width = 0);

// Fixed-point with `decimals` digits after the point, rounded half away from zero.
void AppendFixed(std::string& out, double value, int decimals);

// "ddmm.mmmm,N" / "dddmm.mmmm,E" (four decimals of a minute, about 0.2 m).
void AppendLatitude(std::string& out, double degrees);
void AppendLongitude(std::string& out, double degrees);

// A UTC instant split into calendar fields.
struct UtcFields {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
};

UtcFields SplitUnixTime(double unixSeconds);

// "YYYY-MM-DDTHH:MM:SS" (a space may replace the T) to seconds since 1970.
bool ParseUtc(std::string_view text, double& unixSeconds);

// "hhmmss.sss" / "ddmmyy".
void AppendNmeaTime(std::string& out, const UtcFields& t);
void AppendNmeaDate(std::string& out, const UtcFields& t);

}  // namespace tarnwell
