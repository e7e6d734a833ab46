// KML conversion throughput on a recording of a drive: per 1 Hz epoch a GGA,
// a GSA, three GSV and an RMC, about 500 bytes. The recording is written here
// once, to a scratch directory, so the figures need no data files.
//
//   ./bench_kml                      32 MB and 200 MB recordings
//   TMPDIR=/some/disk ./bench_kml    where the recording and documents go
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kml/KmlConverter.h"

namespace {

// Writes checksummed sentences to a file it does not open or close; the caller keeps ownership of
// `out`.
class RecordingWriter {
public:
    explicit RecordingWriter(std::FILE* out) : out_(out) {}

    void Line(const char* body) {
        // XOR of every character between '$' and '*'. Each operand is below 256, so the sum always
        // prints as exactly two hex digits.
        unsigned sum = 0;
        for (const char* p = body; *p != '\0'; ++p) sum ^= static_cast<unsigned char>(*p);
        std::fprintf(out_, "$%s*%02X\r\n", body, sum);
    }

    // One epoch of a vehicle circling a town at walking-to-driving speeds,
    // with the fix dropping to 2D now and then.
    void Epoch(long t) {
        // Time of day wraps every 86400 seconds.
        const int h = static_cast<int>((t / 3600) % 24), m = static_cast<int>((t / 60) % 60), s = static_cast<int>(t % 60);
        // One radian per 900 seconds, so a full circle takes about 5655 seconds.
        const double angle = static_cast<double>(t) / 900.0;
        const double lat = 51.4772 + 0.02 * std::sin(angle), lon = -0.0015 + 0.03 * std::cos(angle);
        // Degrees and minutes for NMEA: 51.4772 gives 51 degrees and 0.4772 × 60 = 28.632 minutes.
        // Longitude is written as its magnitude, with the hemisphere fixed to W in the format.
        const double latMin = (lat - std::floor(lat)) * 60.0, lonMin = (std::fabs(lon) - std::floor(std::fabs(lon))) * 60.0;
        // t % 97 is 0 to 4 for five seconds out of every 97.
        const bool twoD = t % 97 < 5;
        char body[200];
        std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,%02d%07.4f,N,%03d%07.4f,W,1,%02d,%.1f,%.1f,M,45.3,M,,",
                      h, m, s, static_cast<int>(lat), latMin, static_cast<int>(std::fabs(lon)), lonMin, twoD ? 4 : 9,
                      twoD ? 2.4 : 0.9, 46.0 + 3.0 * std::sin(angle * 3.0));
        Line(body);
        Line(twoD ? "GPGSA,A,2,05,12,18,25,,,,,,,,,3.1,2.4,1.9" : "GPGSA,A,3,02,05,12,15,18,21,25,26,29,,,,1.6,0.9,1.3");
        Line("GPGSV,3,1,11,02,41,058,43,05,72,291,47,12,23,143,38,15,09,198,31");
        Line("GPGSV,3,2,11,18,55,250,45,21,33,072,40,25,14,315,35,26,62,122,46");
        Line("GPGSV,3,3,11,29,06,020,29,31,17,099,33,32,04,347,");
        // The course is the angle in degrees plus 90, wrapped into 0 to 360.
        std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,%02d%07.4f,N,%03d%07.4f,W,12.6,%.1f,121226,0.3,W,A", h, m,
                      s, static_cast<int>(lat), latMin, static_cast<int>(std::fabs(lon)), lonMin,
                      std::fmod(angle * 57.29577951308232 + 90.0, 360.0));
        Line(body);
    }

private:
    std::FILE* out_;
};

// Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp rewrites the XXXXXX in place;
// if it fails, /tmp itself is used.
std::string ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bench_kml-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return "/tmp";
    return dir;
}

const std::string& Dir() {
    // Created on first call, so every benchmark run in the process shares one directory.
    static const std::string dir = ScratchDir();
    return dir;
}

// The recordings, written on first use and removed at exit.
class Recordings {
public:
    ~Recordings() {
        // Only files this object wrote are listed, so recordings found already on disk are left in
        // place.
        for (const std::string& path : paths_) std::remove(path.c_str());
    }

    std::string Get(long megabytes, int64_t& bytes) {
        const std::string path = Dir() + "/drive-" + std::to_string(megabytes) + "MB.nmea";
        // An existing file is reused, and its size is read by seeking to its end.
        if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
            std::fseek(in, 0, SEEK_END);
            bytes = std::ftell(in);
            std::fclose(in);
            return path;
        }
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // On failure `bytes` is left as the caller set it.
        if (out == nullptr) return path;
        RecordingWriter writer(out);
        // Writes whole epochs until the file position reaches the target: 32 << 20 is 33554432
        // bytes, overshot by less than one epoch.
        for (long t = 0; std::ftell(out) < megabytes << 20; ++t) writer.Epoch(t);
        bytes = std::ftell(out);
        std::fclose(out);
        paths_.push_back(path);
        return path;
    }

private:
    std::vector<std::string> paths_;
};

void BM_ConvertNmeaFileToKml(benchmark::State& state) {
    // Static, so each size is written once for all arguments and repetitions.
    static Recordings recordings;
    int64_t bytes = 0;
    const std::string input = recordings.Get(state.range(0), bytes);
    tarnwell::KmlSettings settings;
    settings.inputPath = input;
    settings.outputPath = Dir() + "/drive.kml";
    const tarnwell::KmlJob job = tarnwell::MakeKmlJob(settings);
    for (auto _ : state) {
        // Each iteration converts the whole recording and overwrites the same output document.
        const tarnwell::KmlOutcome outcome = tarnwell::ConvertNmeaFileToKml(job);
        if (outcome.status != tarnwell::KmlStatus::Written) state.SkipWithError(outcome.message.c_str());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes and is the peak for the whole process so far.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::remove(settings.outputPath.c_str());
}
BENCHMARK(BM_ConvertNmeaFileToKml)->Arg(32)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
