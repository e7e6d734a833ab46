// The NMEA player on any bytes as a recording, at Fast: it plays to the end,
// reports it once, and plays no more sentences than the text holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzUtil.h"
#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "terminal/NmeaPlayer.h"

using namespace tarnwell;

namespace {

// Fixed instant and civil time, so a run's result does not depend on when it happens.
struct FixedClock final : IClock {
    int64_t Now() const override { return 0; }
    CivilTime LocalTime() const override { return {2026, 12, 12, 12, 0, 0}; }
    CivilTime UtcTime() const override { return LocalTime(); }
};

// Counts what the player reports: sentences and their bytes, how often the end is signalled, and
// the last summary.
struct Sink final : IPlaybackSink {
    size_t played = 0;
    size_t playedBytes = 0;
    int ended = 0;
    PlaybackSummary summary;
    void OnSentencePlayed(std::string_view sentence) override {
        ++played;
        playedBytes += sentence.size();
        // Each sentence handed on must begin with '$' and end with a line feed.
        FUZZ_CHECK(!sentence.empty() && sentence.front() == '$' && sentence.back() == '\n');
    }
    void OnPlaybackEnded(const PlaybackSummary& s) override {
        ++ended;
        summary = s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDir() + "/recording.nmea";
    fuzz::WriteFile(path, data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The expected text stops at the first NUL byte, and textBytes is checked against this length,
    // not the file's size.
    text = text.substr(0, text.find('\0'));
    size_t lineFeeds = 0;
    for (char c : text) lineFeeds += c == '\n';

    FixedClock clock;
    CNmeaPlayer player(clock);
    player.SetSpeed(PlaybackSpeed::Fast);
    CReceiver rx;
    Sink sink;
    FUZZ_CHECK(player.Start(path, rx, sink));
    // Join comes before the checks, which expect playback to have ended exactly once.
    player.Join();
    FUZZ_CHECK(sink.ended == 1);
    FUZZ_CHECK(sink.summary.readError.empty());
    FUZZ_CHECK(sink.summary.textBytes == text.size());
    // Every played sentence ends with '\n', so there can be no more of them than line feeds in the
    // text.
    FUZZ_CHECK(sink.summary.sentences == sink.played && sink.played <= lineFeeds);
    FUZZ_CHECK(sink.playedBytes <= text.size());
    FUZZ_CHECK(player.Idle() && !player.Running());
    return 0;
}
