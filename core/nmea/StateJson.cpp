/*
 * Renders a GpsState as one compact JSON object with a fixed key order. A small writer class
 * appends to the caller's string: its constructor opens a brace, its destructor closes it, and
 * each member call puts a comma before every key after the first. Nested objects therefore come
 * out right only while writer scopes end in document order. GpsStateToJson writes the scalar
 * fields through the writer and writes the two arrays by hand between them.
 */
#include "nmea/StateJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwell {
namespace {

class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // Keys are appended without escaping, so they must be plain literals with no quote or
    // backslash in them.
    void Key(const char* key) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }
    void Int(const char* key, long long v) {
        Key(key);
        out_ += std::to_string(v);
    }
    void Real(const char* key, double v) {
        Key(key);
        AppendReal(out_, v);
    }
    void Char(const char* key, char c) {
        Key(key);
        out_ += '"';
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(b);
        } else if (b < 0x20 || b > 0x7E) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(b));
            out_ += esc;
        } else {
            out_ += static_cast<char>(b);
        }
        out_ += '"';
    }

    static void AppendReal(std::string& out, double v) {
        if (std::isnan(v)) {
            out += "null";
        } else if (std::isinf(v)) {
            // JSON has no infinity literal, so an exponent far beyond a double's range is written
            // instead.
            out += v < 0 ? "-1e999" : "1e999";
        } else {
            char buf[32];
            // Without a format argument, to_chars gives the shortest text that reads back to the
            // same double, and 32 bytes hold any such text.
            const auto res = std::to_chars(buf, buf + sizeof buf, v);
            out.append(buf, res.ptr);
        }
    }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace

std::string GpsStateToJson(const GpsState& s) {
    std::string out;
    out.reserve(1024);
    {
        JsonObject o(out);
        o.Int("utcHour", s.utcHour);
        o.Int("utcMinute", s.utcMinute);
        o.Int("utcSecond", s.utcSecond);
        o.Int("sentenceCount", s.sentenceCount);
        o.Int("ggaHour", s.ggaHour);
        o.Int("ggaMinute", s.ggaMinute);
        o.Int("ggaSecond", s.ggaSecond);
        o.Real("latitude", s.latitude);
        o.Real("longitude", s.longitude);
        o.Int("fixQuality", s.fixQuality);
        o.Real("ggaHdop", s.ggaHdop);
        o.Real("altitude", s.altitude);
        o.Int("ggaCount", s.ggaCount);
        o.Int("fixType", s.fixType);
        o.Key("usedPrn");
        out += '[';
        for (int i = 0; i < kUsedPrnSlots; ++i) {
            if (i > 0) out += ',';
            out += std::to_string(s.usedPrn[i]);
        }
        out += ']';
        o.Real("pdop", s.pdop);
        o.Real("hdop", s.hdop);
        o.Real("vdop", s.vdop);
        o.Int("satsInView", s.satsInView);
        o.Int("gsvRowIndex", s.gsvRowIndex);
        o.Key("sats");
        out += '[';
        // Rows are capped at kSatRows; a count of 0 or below writes an empty array, and e.g.
        // satsInView 3 writes three row objects.
        const int rows = std::min<int>(s.satsInView, kSatRows);
        for (int i = 0; i < rows; ++i) {
            if (i > 0) out += ',';
            const SatInfo& r = s.sats[i];
            // The row's closing brace is written when row leaves scope at the end of the
            // iteration, before the next comma.
            JsonObject row(out);
            row.Int("prn", r.prn);
            row.Int("snr", r.snr);
            row.Int("used", r.used ? 1 : 0);
            row.Int("azimuth", r.azimuth);
            row.Int("elevation", r.elevation);
        }
        out += ']';
        o.Int("rmcHour", s.rmcHour);
        o.Int("rmcMinute", s.rmcMinute);
        o.Int("rmcSecond", s.rmcSecond);
        o.Char("rmcStatus", s.rmcStatus);
        o.Int("utcDay", s.utcDay);
        o.Int("utcMonth", s.utcMonth);
        o.Int("utcYear", s.utcYear);
    }
    return out;
}

}  // namespace tarnwell
