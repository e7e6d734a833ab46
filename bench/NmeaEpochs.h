#pragma once
// A realistic 1 Hz stream for the benchmarks: GGA, GSA, three GSV and RMC per
// epoch, about 500 bytes, generated so the figures need no data files.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tarnwell::bench {

inline void AppendSentence(std::string& out, const char* body) {
    uint8_t x = 0;
    for (const char* p = body; *p; ++p) x = static_cast<uint8_t>(x ^ static_cast<uint8_t>(*p));
    char line[160];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, x);
    out += line;
}

// Epoch t (seconds since midnight, wrapping daily) with a fix wandering a little.
inline void AppendEpoch(std::string& out, long t) {
    char body[140];
    const int h = static_cast<int>((t / 3600) % 24), m = static_cast<int>((t / 60) % 60), s = static_cast<int>(t % 60);
    const double latMin = 4.4019 + 0.0005 * std::sin(static_cast<double>(t) / 30.0);
    const double lonMin = 38.9968 + 0.0007 * std::cos(static_cast<double>(t) / 40.0);
    std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,48%07.4f,N,011%07.4f,E,1,08,0.9,%.1f,M,47.0,M,,", h, m, s,
                  latMin, lonMin, 520.0 + static_cast<double>(t % 7) * 0.1);
    AppendSentence(out, body);
    AppendSentence(out, "GPGSA,A,3,03,06,09,12,17,22,31,,,,,,1.8,0.9,1.5");
    AppendSentence(out, "GPGSV,3,1,10,03,62,115,44,06,41,048,40,09,15,310,32,12,77,200,47");
    AppendSentence(out, "GPGSV,3,2,10,17,33,270,38,19,08,150,25,22,54,080,43,25,20,020,");
    AppendSentence(out, "GPGSV,3,3,10,28,11,235,29,31,45,330,41");
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,48%07.4f,N,011%07.4f,E,0.8,84.4,121226,,,A", h, m, s,
                  latMin, lonMin);
    AppendSentence(out, body);
}

// A 200 MB recording of those epochs in the temporary folder, written once per
// run in pieces (so the generator holds no copy of it) and removed at the end.
class GeneratedRecording {
public:
    static constexpr size_t kBytes = size_t{200} << 20;

    // `name` tells the benchmarks' files apart in the temporary folder.
    explicit GeneratedRecording(const std::string& name) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("tarnwell-bench-" + name + "-" + std::to_string(::getpid()) + ".nmea"))
                    .string();
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) return;
        std::string chunk;
        size_t written = 0;
        for (long t = 0; written < kBytes; ++t) {
            AppendEpoch(chunk, t);
            if (chunk.size() >= (1u << 20) || written + chunk.size() >= kBytes) {
                std::fwrite(chunk.data(), 1, chunk.size(), f);
                written += chunk.size();
                chunk.clear();
            }
        }
        std::fclose(f);
        size_ = written;
    }
    ~GeneratedRecording() { std::filesystem::remove(path_); }
    GeneratedRecording(const GeneratedRecording&) = delete;
    GeneratedRecording& operator=(const GeneratedRecording&) = delete;

    const std::string& Path() const { return path_; }
    size_t Size() const { return size_; }

private:
    std::string path_;
    size_t size_ = 0;
};

}  // namespace tarnwell::bench
