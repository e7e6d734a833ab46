// The sky view's data file: its layout read independently, round trips,
// damaged files refused with nothing changed, and the save/open dialogs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/StationFakes.h"
#include "views/LiteralSkyFile.h"
#include "views/SkyFile.h"
#include "views/SkyRow.h"

namespace tarnwell::views {
namespace {

namespace fs = std::filesystem;

using test::Row;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The receiver's whole table is passed as a fixed-extent span of kSatRows, so the writer always
// stores every row.
std::vector<uint8_t> Write(const SkyTrails& view, const GpsState& state) {
    return WriteSkyFile(view, state.satsInView, std::span<const SatInfo, kSatRows>(state.sats, kSatRows));
}

// A view with something in every block, and a receiver state with rows.
struct Sample {
    SkyTrails view;
    GpsState state;
    Sample() {
        view.spare = {Row(65535, 1, 2, 3, -1)};
        view.trails[0] = {Row(0, 0, 0, 0, 0)};
        view.trails[5] = {Row(5, 10, 20, 30, 1), Row(5, 11, 21, 31, 0)};
        view.trails[255] = {Row(255, 359, 90, 99, 1)};
        SmoothedPoint p;
        p.azimuth = 10.5;
        p.elevation = 20.25;
        view.smoothing = {p, SmoothedPoint{}};
        // A count of 300 exceeds the 256-row table; the file stores it in 16 bits as given.
        state.satsInView = 300;  // the decoder keeps whatever GSV says: it must survive
        state.sats[0] = Row(5, 11, 21, 31, 1);
        state.sats[255] = Row(7, 1, 1, 1, 0x12345678);
    }
};

// Builds the expected bytes block by block: the spare count and record, 256 trail counts with
// their records, the smoothed count with 24 bytes per point, the 16-bit view count, and all 256
// satellite rows.
TEST(SkyFileTest, LayoutMatchesTheTableByteForByte) {
    Sample s;
    test::LiteralSkyFile f;
    f.U32(1);
    f.Record(65535, 3, -1, 1, 2);
    for (int k = 0; k < 256; ++k) {
        if (k == 0) {
            f.U32(1);
            f.Record(0, 0, 0, 0, 0);
        } else if (k == 5) {
            f.U32(2);
            f.Record(5, 30, 1, 10, 20);
            f.Record(5, 31, 0, 11, 21);
        } else if (k == 255) {
            f.U32(1);
            f.Record(255, 99, 1, 359, 90);
        } else {
            f.U32(0);
        }
    }
    f.U32(2);
    f.bytes.append(8, '\0');
    f.Double(10.5);
    f.Double(20.25);
    // SmoothedPoint{} is written as 24 zero bytes: its eight unused bytes and two zero doubles.
    f.bytes.append(24, '\0');
    f.U16(300);
    for (int k = 0; k < 256; ++k) {
        if (k == 0) {
            f.Record(5, 31, 1, 11, 21);
        } else if (k == 255) {
            f.Record(7, 1, 0x12345678, 1, 1);
        } else {
            f.Record(0, 0, 0, 0, 0);
        }
    }
    EXPECT_EQ(Write(s.view, s.state), Bytes(f.bytes));
}

// The minimum file is 4 (spare count) + 256 * 4 (trail counts) + 4 (smoothed count) + 2 (view
// count) + 256 * 12 (rows) = 4106 bytes.
TEST(SkyFileTest, AnEmptyViewWrites4106Bytes) {
    const std::vector<uint8_t> bytes = Write(SkyTrails{}, GpsState{});
    EXPECT_EQ(bytes.size(), 4106u);
    EXPECT_EQ(bytes.size(), kEmptySkyFileBytes);
    std::string error;
    EXPECT_TRUE(ParseSkyFile(bytes, error).has_value()) << error;
}

// Parsing keeps the eight unused bytes and the exact bits of each double, a NaN and -0.0 included,
// so writing the parsed file reproduces the input exactly.
TEST(SkyFileTest, ReadBackReproducesEverythingAndWritesTheSameBytes) {
    Sample s;
    // Loaded bytes are kept as they were, also the eight meaningless ones and odd doubles.
    s.view.smoothing[1].unused = {1, 2, 3, 4, 5, 6, 7, 8};
    s.view.smoothing[1].azimuth = std::numeric_limits<double>::quiet_NaN();
    s.view.smoothing[1].elevation = -0.0;
    const std::vector<uint8_t> bytes = Write(s.view, s.state);
    std::string error;
    const std::optional<SkyFile> file = ParseSkyFile(bytes, error);
    ASSERT_TRUE(file.has_value()) << error;
    EXPECT_EQ(file->view.spare.size(), 1u);
    EXPECT_EQ(file->view.spare[0].prn, 65535);
    EXPECT_EQ(file->view.spare[0].used, -1);
    ASSERT_EQ(file->view.trails[5].size(), 2u);
    EXPECT_EQ(file->view.trails[5][1].elevation, 21);
    EXPECT_EQ(file->view.trails[255][0].azimuth, 359);
    ASSERT_EQ(file->view.smoothing.size(), 2u);
    EXPECT_EQ(file->view.smoothing[0].elevation, 20.25);
    EXPECT_EQ(file->satsInView, 300);
    EXPECT_EQ(file->sats[255].used, 0x12345678);
    EXPECT_EQ(WriteSkyFile(file->view, file->satsInView, file->sats), bytes);

    // Applied to a view: the satellite table and the data replaced, non-tracking.
    CSkyModel model;
    model.data.trails[9] = {Row(9, 1, 1, 1, 1)};
    model.mask = {Row(9, 1, 1, 1, 1)};
    GpsState state;
    state.sats[100] = Row(9, 1, 1, 1, 1);
    state.satsInView = 101;
    std::optional<SkyFile> again = ParseSkyFile(bytes, error);
    // Applying replaces the trails and the satellite table, clears the mask and stops tracking;
    // trail 9 and the row at index 100 vanish because the file has none there.
    ApplySkyFile(std::move(*again), model, state);
    EXPECT_FALSE(model.tracking);
    EXPECT_TRUE(model.data.trails[9].empty());
    EXPECT_TRUE(model.mask.empty());
    EXPECT_EQ(state.sats[100].prn, 0);
    EXPECT_EQ(Write(model.data, state), bytes);
}

TEST(SkyFileTest, DamagedFilesAreRefusedWithAReason) {
    Sample s;
    const std::vector<uint8_t> good = Write(s.view, s.state);
    auto patched = [&good](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    // 4 + 12 for the spare list, 4 + 12 for PRN 0's one record, and 4 * 4 for the empty counts of
    // PRNs 1 to 4 give offset 48.
    const size_t prn5Count = 4 + 12 + 4 + 12 + 4 * 4;  // after the spare list, PRN 0 and PRNs 1-4
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "shorter"},
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 100), "shorter"},
        {"one byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1), "does not fit"},
        {"one byte more", [&] { auto b = good; b.push_back(0); return b; }(), "1 bytes after"},
        {"absurd spare count", patched(0, 0xFFFFFFFF), "spare record count 4294967295"},
        {"trail count one too many", patched(prn5Count, 3), "12 bytes after"},
        {"trail count one too few", patched(prn5Count, 1), "does not fit"},
        {"absurd smoothed count", patched(good.size() - 3074 - 48 - 4, 0x10000000), "smoothed point"},
        {"zeros the size of a non-empty file", std::vector<uint8_t>(good.size(), 0), "bytes after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseSkyFile(c.bytes, error).has_value());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// One to four random overwrites, deletions or insertions per round; any buffer the parser accepts
// must be rewritten to the same bytes, and any refusal must give a reason. The fixed seed keeps
// the rounds reproducible.
TEST(SkyFileTest, RandomBytesAndMutationsEitherRoundTripOrAreRefused) {
    Sample s;
    const std::vector<uint8_t> good = Write(s.view, s.state);
    std::mt19937 random(2026);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                case 1: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
                default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
            }
        }
        std::string error;
        if (const std::optional<SkyFile> file = ParseSkyFile(bytes, error)) {
            EXPECT_EQ(WriteSkyFile(file->view, file->satsInView, file->sats), bytes) << round;
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Each test gets its own directory, named by process id and test name, emptied before use and
// removed afterwards.
class SkyFileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tarnwell-sky-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // A read failure gives an empty vector, which no written sky file equals, because every
    // written file is at least 4106 bytes.
    static std::vector<uint8_t> Read(const std::string& path) {
        std::string error;
        return ReadWholeFile(path, error).value_or(std::vector<uint8_t>{});
    }
    static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
    test::ScriptedFiles files_;
    test::ScriptedMessages messages_;
};

// An existing target prompts for confirmation: Abort leaves the file and returns false, Retry asks
// for another name, Ignore overwrites, and a cancelled file dialog returns false without
// prompting.
TEST_F(SkyFileDialogTest, SaveAsksBeforeOverwritingAndRetryChoosesAgain) {
    Sample s;
    const std::string existing = Path("old.sky");
    Put(existing, {1, 2, 3});

    files_.answers = {existing};
    messages_.answers = {MsgAnswer::Abort};
    EXPECT_FALSE(SaveSkyData(s.view, s.state, files_, messages_));
    EXPECT_EQ(Read(existing), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0], "SaveAs: Overwrite existing file?");

    files_.answers = {existing, Path("new.sky")};
    messages_.answers = {MsgAnswer::Retry};
    EXPECT_TRUE(SaveSkyData(s.view, s.state, files_, messages_));
    EXPECT_EQ(Read(existing), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Read(Path("new.sky")), Write(s.view, s.state));

    files_.answers = {existing};
    messages_.answers = {MsgAnswer::Ignore};
    EXPECT_TRUE(SaveSkyData(s.view, s.state, files_, messages_));
    EXPECT_EQ(Read(existing), Write(s.view, s.state));

    files_.answers = {std::nullopt};
    messages_.shown.clear();
    EXPECT_FALSE(SaveSkyData(s.view, s.state, files_, messages_));
    EXPECT_TRUE(messages_.shown.empty());
}

// A failed write is reported once through the message service, naming the path.
TEST_F(SkyFileDialogTest, AFileThatCannotBeWrittenIsReported) {
    Sample s;
    const std::string path = Path("no-such-dir/x.sky");
    files_.answers = {path};
    EXPECT_FALSE(SaveSkyData(s.view, s.state, files_, messages_));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_NE(messages_.shown[0].find("Cannot write " + path), std::string::npos);
}

// A successful open replaces the view's data and the receiver state and leaves the view
// non-tracking; the file is not rewritten on load, as the byte comparison shows.
TEST_F(SkyFileDialogTest, OpenLoadsIntoANonTrackingView) {
    Sample s;
    const std::string path = Path("a.sky");
    Put(path, Write(s.view, s.state));
    CSkyModel model;
    GpsState state;
    files_.answers = {path};
    EXPECT_EQ(OpenSkyData(model, state, files_, messages_), SkyOpenOutcome::Loaded);
    EXPECT_FALSE(model.tracking);
    EXPECT_EQ(model.data.trails[5].size(), 2u);
    EXPECT_EQ(state.satsInView, 300);
    EXPECT_EQ(Write(model.data, state), Read(path));
    EXPECT_TRUE(messages_.shown.empty());

    // A cancelled dialog leaves the view out of tracking, with its data.
    CSkyModel other;
    other.data.trails[3] = {Row(3, 1, 1, 1, 1)};
    files_.answers = {std::nullopt};
    EXPECT_EQ(OpenSkyData(other, state, files_, messages_), SkyOpenOutcome::Cancelled);
    EXPECT_FALSE(other.tracking);
    EXPECT_EQ(other.data.trails[3].size(), 1u);
}

// Both a file with one extra byte and a missing file are refused with one message; tracking, the
// data bytes and the mask size stay exactly as they were before the attempt.
TEST_F(SkyFileDialogTest, ARefusedFileChangesNothing) {
    Sample s;
    std::vector<uint8_t> damaged = Write(s.view, s.state);
    damaged.push_back(0);
    const std::string path = Path("damaged.sky");
    Put(path, damaged);

    CSkyModel model;
    model.data.trails[3] = {Row(3, 1, 1, 1, 1), Row(3, 2, 2, 2, 1)};
    model.data.smoothing.resize(2);
    model.RunDataSteps(0);
    GpsState state;
    state.satsInView = 1;
    state.sats[0] = Row(3, 2, 2, 2, 1);
    const std::vector<uint8_t> before = Write(model.data, state);
    const auto maskBefore = model.mask.size();

    for (const std::string& name : {path, Path("missing.sky")}) {
        SCOPED_TRACE(name);
        messages_.shown.clear();
        files_.answers = {name};
        EXPECT_EQ(OpenSkyData(model, state, files_, messages_), SkyOpenOutcome::Refused);
        EXPECT_TRUE(model.tracking);
        EXPECT_EQ(Write(model.data, state), before);
        EXPECT_EQ(model.mask.size(), maskBefore);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_NE(messages_.shown[0].find("Cannot open " + name + ": "), std::string::npos) << messages_.shown[0];
    }
}

}  // namespace
}  // namespace tarnwell::views
