/*
 * Tests the survey file: how the encoder lays out records, that decoding and applying a file gives
 * back the same bytes and figures, and that padded records are read. It also checks that damaged
 * or missing files are refused with one message and the current survey untouched, the overwrite
 * prompts of Save As, and that random mutations either load and re-encode exactly or are refused
 * with a reason. MakeSurvey builds a noisy survey and repaints it. RecordOffsets and Padded walk
 * the record layout: a count n, n doubles, and 56 bytes of fields, with six view doubles before
 * the last record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "common/StationFakes.h"
#include "settings/TempDir.h"
#include "survey/SurveyFile.h"
#include "survey/SurveyStats.h"
#include "survey/SampleEpoch.h"

namespace tarnwell::survey {
namespace {

using tarnwell::test::ScriptedFiles;
using tarnwell::test::ScriptedMessages;

using test::Epoch;

// A survey of `n` played seconds with noise, a lost fix now and then, and a repaint.
CSurvey MakeSurvey(int n, uint64_t seed = 5) {
    CSurvey s;
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.00002);
    for (int i = 0; i < n; ++i) {
        // Six seconds in every 97 (i % 97 from 91 to 96) lose the fix, with fix quality 0 and fix
        // type 1. Otherwise fix quality is 2 every fifth second and 1 otherwise, and fix type is 2
        // every seventh second and 3 otherwise. HDOP cycles from 0.7 to 2.15, and the altitude
        // noise has a deviation of 2 m.
        const bool lost = i % 97 > 90;
        s.SamplePlayed(Epoch(lost ? 0 : (i % 5 == 0 ? 2 : 1), lost ? 1 : (i % 7 == 0 ? 2 : 3), 0.7 + (i % 30) * 0.05,
                             48.1 + noise(rng), -11.6 + noise(rng), 520 + noise(rng) * 1e5),
                       false);
    }
    s.mapView = {0.0002, 0.0001, -11.6, 48.1};
    s.altitudeView = {15.0, 520.0};
    CSurveyStatsPane pane;
    // The repaint moves the statistics caches, so the file holds a repainted survey's state.
    pane.Repaint(s, {}, {});
    return s;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int32_t IntAt(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

void SetIntAt(std::string& bytes, size_t offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// The record offsets of a packed file, in file order (fix quality last).
std::vector<size_t> RecordOffsets(const std::string& bytes) {
    std::vector<size_t> offsets;
    size_t pos = 0;
    for (int r = 0; r < 6; ++r) {
        // The six view doubles, 48 bytes, sit just before the fix-quality record.
        if (r == 5) pos += 6 * 8;
        offsets.push_back(pos);
        // A record takes 56 + 8n bytes, with n read from its first int.
        pos += 56 + 8 * static_cast<size_t>(IntAt(bytes, pos));
    }
    return offsets;
}

// The same file with 4 bytes of padding after each record's `count`.
std::string Padded(const std::string& packed) {
    std::string out;
    size_t pos = 0;
    for (int r = 0; r < 6; ++r) {
        if (r == 5) {
            out += packed.substr(pos, 48);
            pos += 48;
        }
        const size_t n = static_cast<size_t>(IntAt(packed, pos));
        // The head runs through count: n, the slots, capacity, write index and count, which is 4 +
        // 8n + 12 bytes. The 40 bytes after the padding are mean, deviation, two cache indices,
        // minimum and maximum.
        const size_t head = 4 + 8 * n + 12;
        out += packed.substr(pos, head);
        out += std::string("\xAA\xBB\xCC\xDD", 4);
        out += packed.substr(pos + head, 40);
        pos += head + 40;
    }
    // The rest is the three DOPs.
    out += packed.substr(pos);
    return out;
}

TEST(SurveyFile, RecordSizesFollowTheCapacities) {
    CSurvey empty;
    // An empty survey has six records of two slots, 6 × (56 + 16) = 432 bytes, plus 72, giving
    // 504.
    EXPECT_EQ(EncodeSurveyFile(empty, {}).size(), 504U);

    CSurvey three;
    for (int i = 0; i < 3; ++i) three.SamplePlayed(Epoch(1, 3, 1.0, 48.1, 11.6, 500), false);
    const std::string bytes = EncodeSurveyFile(three, {1.5, 2.5, 3.5});
    EXPECT_EQ(bytes.size(), 6 * (56 + 4 * 8) + 72U);
    for (size_t offset : RecordOffsets(bytes)) {
        EXPECT_EQ(IntAt(bytes, offset), 4);                // n
        // Capacity follows the four slots of 8 bytes, and count comes 8 bytes after capacity.
        EXPECT_EQ(IntAt(bytes, offset + 4 + 32), 4);       // capacity
        EXPECT_EQ(IntAt(bytes, offset + 4 + 32 + 8), 3);   // count
    }
    // PDOP, VDOP, HDOP close the file in that order.
    double dops[3];
    std::memcpy(dops, bytes.data() + bytes.size() - 24, 24);
    EXPECT_EQ(dops[0], 1.5);
    EXPECT_EQ(dops[1], 2.5);
    EXPECT_EQ(dops[2], 3.5);
}

TEST(SurveyFile, ASavedSurveyReopensWithEveryFigureAndSavesToTheSameBytes) {
    // The sizes cover no samples, one, three, many, and enough to wrap the ring.
    for (int n : {0, 1, 3, 1000, kMaxSamples + 1234}) {
        SCOPED_TRACE(n);
        CSurvey original = MakeSurvey(n);
        const SurveyDops dops{1.9, 1.6, 0.9};
        const std::string bytes = EncodeSurveyFile(original, dops);

        std::string problem;
        auto data = DecodeSurveyFile(bytes, problem);
        ASSERT_TRUE(data) << problem;
        CSurvey reopened;
        const SurveyOpened opened = ApplySurveyFile(std::move(*data), reopened);
        EXPECT_EQ(EncodeSurveyFile(reopened, opened.dops), bytes);
        EXPECT_EQ(opened.dops, dops);
        EXPECT_EQ(reopened.mapView, original.mapView);
        EXPECT_EQ(reopened.altitudeView, original.altitudeView);

        GpsState state;
        state.altitude = 77;
        // ApplyTo writes the stored DOPs and the newest sample of each series into the state.
        opened.ApplyTo(state);
        EXPECT_EQ(state.vdop, 1.6);
        if (n == 0) {
            EXPECT_EQ(state.altitude, 77);  // no newest sample: the "Measure:" row stays
        } else {
            EXPECT_EQ(state.latitude, original.latitude.At(original.latitude.Count() - 1));
            EXPECT_EQ(state.altitude, original.altitude.At(original.altitude.Count() - 1));
        }

        // Opening counts the 2D and 3D fixes as valid samples; for a survey
        // played without a gap that is what sampling counted.
        int fixes = 0;
        for (int i = 0; i < original.fixType.Count(); ++i) fixes += original.fixType.At(i) > 1 ? 1 : 0;
        EXPECT_EQ(reopened.validSampleCount, fixes);
        // The original is given the count that opening uses, so the two statistics panes start
        // alike.
        original.validSampleCount = fixes;

        CSurveyStatsPane a, b;
        const SurveyCurrentValues current = CurrentValuesFrom(state);
        // Both repaints use the same current values and options, so any difference in the texts
        // comes from the survey.
        const SurveyStatsTexts ta = a.Repaint(original, current, {1, 2});
        const SurveyStatsTexts tb = b.Repaint(reopened, current, {1, 2});
        EXPECT_EQ(ta.latitude.mean, tb.latitude.mean);
        EXPECT_EQ(ta.longitude.stdDeviation, tb.longitude.stdDeviation);
        EXPECT_EQ(ta.altitude.delta, tb.altitude.delta);
        EXPECT_EQ(ta.hdopAbove2, tb.hdopAbove2);
        EXPECT_EQ(ta.dgpsShare, tb.dgpsShare);
        EXPECT_EQ(ta.cep95, tb.cep95);
        EXPECT_EQ(ta.warningLook, tb.warningLook);
        // The repaint leaves the caches as a saved repainted survey had them.
        EXPECT_EQ(EncodeSurveyFile(reopened, opened.dops), bytes);
    }
}

TEST(SurveyFile, RecordsPaddedAfterTheCountAreReadToo) {
    const CSurvey original = MakeSurvey(300);
    const std::string packed = EncodeSurveyFile(original, {1, 2, 3});
    const std::string padded = Padded(packed);
    // Each of the six records gains four bytes of padding.
    ASSERT_EQ(padded.size(), packed.size() + 24);
    std::string problem;
    auto data = DecodeSurveyFile(padded, problem);
    ASSERT_TRUE(data) << problem;
    CSurvey reopened;
    const SurveyOpened opened = ApplySurveyFile(std::move(*data), reopened);
    EXPECT_EQ(EncodeSurveyFile(reopened, opened.dops), packed);
}

TEST(SurveyFile, DamagedFilesAreRefusedWithNothingChanged) {
    const std::string good = EncodeSurveyFile(MakeSurvey(40), {1, 2, 3});
    const std::vector<size_t> records = RecordOffsets(good);
    const size_t lat = records[0], fixQuality = records[5];
    // n = 64 for 40 samples; fields after the storage start at +4+512.
    const size_t fields = 4 + 64 * 8;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* why;
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "ends early"},
        {"one byte short", [](std::string& b) { b.pop_back(); }, "ends early"},
        {"half", [](std::string& b) { b.resize(b.size() / 2); }, "ends early"},
        {"trailing byte", [](std::string& b) { b.push_back('\0'); }, "1 bytes more"},
        {"storage not a capacity", [&](std::string& b) { SetIntAt(b, lat, 3); }, "storage of 3"},
        {"storage beyond the limit", [&](std::string& b) { SetIntAt(b, lat, 131072); }, "storage of 131072"},
        {"negative storage", [&](std::string& b) { SetIntAt(b, lat, -2); }, "storage of -2"},
        {"capacity unlike storage", [&](std::string& b) { SetIntAt(b, lat + fields, 128); }, "capacity of 128"},
        {"count above capacity", [&](std::string& b) { SetIntAt(b, lat + fields + 8, 65); }, "holds 65"},
        {"negative count", [&](std::string& b) { SetIntAt(b, lat + fields + 8, -1); }, "holds -1"},
        {"write index off count", [&](std::string& b) { SetIntAt(b, lat + fields + 4, 7); }, "write index of 7"},
        {"cache index beyond the limit", [&](std::string& b) { SetIntAt(b, lat + fields + 28, kMaxSamples); },
         "cache index"},
        {"fix quality record damaged", [&](std::string& b) { SetIntAt(b, fixQuality, 5); }, "fix quality series"},
        {"position series apart",
         [&](std::string& b) {
             // Giving fix quality 39 samples makes its series disagree with the position series,
             // which hold 40.
             SetIntAt(b, fixQuality + fields + 8, 39);
             SetIntAt(b, fixQuality + fields + 4, 39);
         },
         "same samples"},
    };
    const tarnwell::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.Path() + "/damaged.svy";
        WriteAll(path, bytes);

        // A separate survey stands in as the open one. Its encoded bytes and its preset valid
        // count show whether a failed open touched it.
        CSurvey current = MakeSurvey(25, 9);
        current.validSampleCount = 21;
        const std::string before = EncodeSurveyFile(current, {});
        ScriptedMessages messages;
        // Exactly one message must be shown, naming both the path and the reason.
        EXPECT_FALSE(OpenSurveyFile(path, current, messages));
        ASSERT_EQ(messages.shown.size(), 1U);
        EXPECT_NE(messages.shown[0].find(path), std::string::npos) << messages.shown[0];
        EXPECT_NE(messages.shown[0].find(c.why), std::string::npos) << messages.shown[0];
        EXPECT_EQ(EncodeSurveyFile(current, {}), before);
        EXPECT_EQ(current.validSampleCount, 21);
    }

    ScriptedMessages messages;
    CSurvey current;
    // A missing file is also reported with one message that names it.
    EXPECT_FALSE(OpenSurveyFile(dir.Path() + "/missing.svy", current, messages));
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_NE(messages.shown[0].find("missing.svy"), std::string::npos);
}

TEST(SurveyFile, SaveAsAsksAbortRetryIgnoreForAnExistingFile) {
    const tarnwell::test::TempDir dir;
    const std::string existing = dir.Path() + "/old.svy";
    const std::string fresh = dir.Path() + "/new.svy";
    WriteAll(existing, "keep me");
    const CSurvey survey = MakeSurvey(10);
    const std::string bytes = EncodeSurveyFile(survey, {});

    {  // Abort keeps the file.
        ScriptedFiles files;
        files.answers = {existing};
        ScriptedMessages messages;
        messages.answers = {MsgAnswer::Abort};
        EXPECT_FALSE(SaveSurveyAs(survey, {}, files, messages));
        EXPECT_EQ(messages.shown, std::vector<std::string>{"SaveAs: Overwrite existing file?"});
        EXPECT_EQ(ReadAll(existing), "keep me");
    }
    {  // Retry asks for a name again; a new name is written at once.
        ScriptedFiles files;
        files.answers = {existing, fresh};
        ScriptedMessages messages;
        messages.answers = {MsgAnswer::Retry};
        EXPECT_EQ(SaveSurveyAs(survey, {}, files, messages), fresh);
        // Retry asks for the name again, and the fresh name is written without a second question.
        EXPECT_EQ(files.asked, 2);
        EXPECT_EQ(messages.shown.size(), 1U);
        EXPECT_EQ(ReadAll(existing), "keep me");
        EXPECT_EQ(ReadAll(fresh), bytes);
    }
    {  // Ignore overwrites.
        ScriptedFiles files;
        files.answers = {existing};
        ScriptedMessages messages;
        messages.answers = {MsgAnswer::Ignore};
        EXPECT_EQ(SaveSurveyAs(survey, {}, files, messages), existing);
        EXPECT_EQ(ReadAll(existing), bytes);
    }
    {  // Cancelling the dialog writes nothing and says nothing.
        // With no scripted file name, the dialog counts as cancelled.
        ScriptedFiles files;
        ScriptedMessages messages;
        EXPECT_FALSE(SaveSurveyAs(survey, {}, files, messages));
        EXPECT_TRUE(messages.shown.empty());
    }
    {  // A file that cannot be written is reported, not passed over.
        ScriptedFiles files;
        // The directory does not exist, so the write fails.
        files.answers = {dir.Path() + "/no/such/dir/x.svy"};
        ScriptedMessages messages;
        EXPECT_FALSE(SaveSurveyAs(survey, {}, files, messages));
        ASSERT_EQ(messages.shown.size(), 1U);
        EXPECT_NE(messages.shown[0].find("Cannot write"), std::string::npos);
    }
}

TEST(SurveyFile, AnyBytesEitherLoadAndSaveBackOrAreRefused) {
    // Mutations of real files and random bytes, with a fixed seed.
    std::mt19937_64 rng(17);
    const std::string seeds[] = {EncodeSurveyFile(MakeSurvey(0), {}), EncodeSurveyFile(MakeSurvey(5), {1, 2, 3}),
                                 EncodeSurveyFile(MakeSurvey(70), {})};
    int loaded = 0;
    // 3000 rounds apply one to four edits to one of the three seeds. An edit either overwrites a
    // byte, resizes the file (growing by up to 8 zero bytes), sets an aligned int to a value from
    // -3 to 66 to hit the counts and capacities, or inserts a byte.
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seeds[static_cast<size_t>(round) % 3];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0:
                    if (!bytes.empty()) bytes[rng() % bytes.size()] = static_cast<char>(rng());
                    break;
                case 1:
                    bytes.resize(rng() % (bytes.size() + 9));
                    break;
                case 2:
                    if (bytes.size() >= 4) SetIntAt(bytes, (rng() % (bytes.size() / 4)) * 4, static_cast<int32_t>(rng() % 70) - 3);
                    break;
                default:
                    bytes.insert(rng() % (bytes.size() + 1), 1, static_cast<char>(rng()));
            }
        }
        std::string problem;
        auto data = DecodeSurveyFile(bytes, problem);
        if (!data) {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        ++loaded;
        CSurvey s;
        const SurveyOpened opened = ApplySurveyFile(std::move(*data), s);
        // Any file that is accepted must encode back to exactly its own bytes.
        EXPECT_EQ(EncodeSurveyFile(s, opened.dops), bytes);
        // A loaded survey, however odd its values, repaints and samples on.
        CSurveyStatsPane pane;
        pane.Repaint(s, {}, {});
        s.SamplePlayed(Epoch(1, 3, 1, 1, 1, 1), false);
        pane.Repaint(s, {}, {2, 2});
    }
    // Enough mutated files must load for the round-trip check to mean something.
    EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace tarnwell::survey
