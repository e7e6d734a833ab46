/*
 * Tests the sentence framer through a Recorder that sees each dispatched address and data pair.
 * FrameCases maps byte streams to the pairs that must come out, and each stream must also raise
 * sentenceCount by exactly that many. The same streams are then fed whole, in random chunks and
 * byte by byte to show that the split does not change the result. The progress counters and
 * GetField's field extraction are checked on their own.
 */
#include <gtest/gtest.h>

#include <random>

#include "NmeaTestUtil.h"

namespace tarnwell::test {
namespace {

using Seen = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> DataOf(const Seen& seen) {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.second);
    return out;
}

// Appends one character to `body` so that its checksum becomes `target`.
std::string WithChecksum(std::string body, uint8_t target) {
    // XOR is its own inverse: appending body ^ target makes the XOR of the whole string equal
    // target.
    const char c = static_cast<char>(XorOf(body) ^ target);
    return body + c;
}

struct FrameCase {
    const char* name;
    std::string input;
    Seen expected;
};

std::vector<FrameCase> FrameCases() {
    const std::string b255(255, 'x');
    const std::string b256(256, 'x');
    // These bodies carry checksums whose hex form contains a letter, for checking lower-case
    // digits. As the cases expect, a lower-case first digit reads as its upper-case value, while a
    // lower-case second digit reads 0x20 higher, so "4a" is taken as 0x6A and fails.
    const std::string a4 = WithChecksum("GPXXX,", 0xA4);
    const std::string s4a = WithChecksum("GPXXX,", 0x4A);
    const std::string s6a = WithChecksum("GPXXX,", 0x6A);
    // Addresses of up to 7 characters and data of up to 255 characters pass; one more abandons the
    // sentence. A '*' right after the address moves on to data, so "41" there is data dispatched
    // at CR, and a '$' inside a sentence is data, which is why a cut sentence spoils the checksum
    // of the next.
    return {
        {"valid upper-case checksum", Sentence("GPXXX,1,2"), {{"GPXXX", "1,2"}}},
        {"wrong checksum dropped", "$GPXXX,1,2*00\r\n", {}},
        {"CR without checksum accepted untested", "$GPXXX,1,2\r\n", {{"GPXXX", "1,2"}}},
        {"address of 7 accepted", Sentence("ABCDEFG,1"), {{"ABCDEFG", "1"}}},
        {"address of 8 abandoned", Sentence("ABCDEFGH,1"), {}},
        {"data of 255 accepted", Sentence("GPXXX," + b255), {{"GPXXX", b255}}},
        {"data of 256 abandoned", Sentence("GPXXX," + b256), {}},
        {"lower-case first digit works (a4)", "$" + a4 + "*a4\r\n", {{"GPXXX", a4.substr(6)}}},
        {"lower-case second digit adds bit 5 (4a rejected)", "$" + s4a + "*4a\r\n", {}},
        {"lower-case second digit matches 0x6A (6a)", "$" + s6a + "*6a\r\n", {{"GPXXX", s6a.substr(6)}}},
        {"star ends the address and leads into data", "$GPXXX*41\r", {{"GPXXX", "41"}}},
        {"LF is data until CR", "$GPXXX,a\nb\r", {{"GPXXX", "a\nb"}}},
        {"garbage before the dollar ignored", "\x01junk,*\r\n" + Sentence("GPXXX,9"), {{"GPXXX", "9"}}},
        {"a cut sentence swallows the next one", "$GPXXX,12" + Sentence("GPYYY,1"), {}},
        {"a CR rescues a cut sentence", "$GPXXX,12\r" + Sentence("GPYYY,1"), {{"GPXXX", "12"}, {"GPYYY", "1"}}},
        {"dollar inside data is data", "$GPXXX,a$b\r", {{"GPXXX", "a$b"}}},
        {"NUL ends the data string", std::string("$GPXXX,ab\0cd\r", 13), {{"GPXXX", "ab"}}},
        {"empty address", "$,1\r", {{"", "1"}}},
    };
}

TEST(Framer, Cases) {
    for (const auto& c : FrameCases()) {
        CReceiver rx;
        Recorder rec;
        rx.parser.SetSentenceObserver(&rec);
        Feed(rx, c.input);
        EXPECT_EQ(rec.seen, c.expected) << c.name;
        // Dropped and abandoned sentences are not counted, so the count equals the number of pairs
        // seen.
        EXPECT_EQ(rx.state.sentenceCount, static_cast<int32_t>(c.expected.size())) << c.name;
    }
}

TEST(Framer, ChunkingDoesNotMatter) {
    std::string stream;
    for (const auto& c : FrameCases()) stream += c.input;
    CReceiver whole;
    Recorder wholeRec;
    whole.parser.SetSentenceObserver(&wholeRec);
    Feed(whole, stream);

    std::mt19937 rng(7);
    CReceiver pieces;
    Recorder piecesRec;
    pieces.parser.SetSentenceObserver(&piecesRec);
    for (size_t i = 0; i < stream.size();) {
        // Chunk sizes run from 0 to 8 bytes, zero-length feeds included.
        const size_t n = std::min<size_t>(stream.size() - i, rng() % 9);
        pieces.parser.FeedBytes(stream.data() + i, n);
        i += n;
    }
    CReceiver single;
    Recorder singleRec;
    single.parser.SetSentenceObserver(&singleRec);
    for (char ch : stream) single.parser.ProcessChar(static_cast<uint8_t>(ch));

    EXPECT_EQ(piecesRec.seen, wholeRec.seen);
    EXPECT_EQ(singleRec.seen, wholeRec.seen);
    size_t expected = 0;
    for (const auto& c : FrameCases()) expected += c.expected.size();  // every case leaves the framer idle
    EXPECT_EQ(DataOf(wholeRec.seen).size(), expected);
}

struct StepSink : IFeedProgressSink {
    std::vector<int32_t> steps;
    void OnFeedProgressStep(int32_t step) override { steps.push_back(step); }
};

TEST(FeedCounters, ReportWhenCountPassesThreshold) {
    struct Case {
        int32_t threshold;
        size_t bytes;
        std::vector<int32_t> steps;
        int32_t fedAfter;
    };
    // The step advances and fedBytes restarts once the count exceeds the threshold: with 4, bytes
    // 5 and 10 each report and 2 remain. A negative threshold acts like 0 here, and with 100 the
    // 50 bytes only accumulate.
    const Case cases[] = {
        {0, 3, {1, 2, 3}, 0},  // start value: a report after every byte
        {4, 12, {1, 2}, 2},    // every 5th byte
        {-3, 2, {1, 2}, 0},
        {100, 50, {}, 50},
    };
    for (const auto& c : cases) {
        CReceiver rx;
        StepSink sink;
        rx.parser.SetProgressSink(&sink);
        rx.parser.Counters().progressThreshold = c.threshold;
        const std::string bytes(c.bytes, 'z');
        rx.parser.FeedBytes(bytes.data(), bytes.size());
        EXPECT_EQ(sink.steps, c.steps) << "threshold " << c.threshold;
        EXPECT_EQ(rx.parser.Counters().fedBytes, c.fedAfter) << "threshold " << c.threshold;
    }
}

// Without a sink the same counting happens, for positive, zero and negative thresholds alike.
TEST(FeedCounters, WithoutSinkCountersAdvanceTheSame) {
    std::mt19937 rng(3);
    for (int32_t threshold : {0, 1, 7, 1000, -5}) {
        CReceiver a, b;
        StepSink sink;
        a.parser.SetProgressSink(&sink);
        a.parser.Counters().progressThreshold = threshold;
        b.parser.Counters().progressThreshold = threshold;
        for (int round = 0; round < 50; ++round) {
            const std::string chunk(rng() % 300, '$');
            a.parser.FeedBytes(chunk.data(), chunk.size());
            b.parser.FeedBytes(chunk.data(), chunk.size());
        }
        EXPECT_EQ(a.parser.Counters().fedBytes, b.parser.Counters().fedBytes) << threshold;
        EXPECT_EQ(a.parser.Counters().progressStep, b.parser.Counters().progressStep) << threshold;
    }
}

TEST(GetField, Cases) {
    struct Case {
        const char* data;
        int index;
        int size;
        int result;
        const char* field;
    };
    // An index past the last comma or empty data gives 0. A 25-byte buffer cuts 30 characters to
    // 24. A star ends the field, but commas after it are still counted. Size 1 leaves room for the
    // NUL only, yet the field is still reported present.
    const Case cases[] = {
        {"a,,c", 0, 25, 1, "a"},
        {"a,,c", 1, 25, 0, ""},
        {"a,,c", 2, 25, 1, "c"},
        {"a,,c", 3, 25, 0, ""},
        {"", 0, 25, 0, ""},
        {"abcdefghijklmnopqrstuvwxyz0123", 0, 25, 1, "abcdefghijklmnopqrstuvwx"},
        {"12*34,5", 0, 25, 1, "12"},
        {"12*34,5", 1, 25, 1, "5"},  // commas are counted past a star
        {"*,x", 0, 25, 0, ""},
        {"abc", 0, 1, 1, ""},  // room for the NUL only
        {"abc", 0, 3, 1, "ab"},
    };
    for (const auto& c : cases) {
        // Prefilled so that the expected empty strings show dest is written even when 0 is
        // returned.
        char dest[40] = "untouched";
        EXPECT_EQ(CNmeaParser::GetField(c.data, dest, c.index, c.size), c.result) << c.data << " #" << c.index;
        EXPECT_STREQ(dest, c.field) << c.data << " #" << c.index;
    }
    char dest[8] = "keep";
    // Null data, zero size or null dest return 0 and leave dest alone.
    EXPECT_EQ(CNmeaParser::GetField(nullptr, dest, 0, 8), 0);
    EXPECT_EQ(CNmeaParser::GetField("a", dest, 0, 0), 0);
    EXPECT_EQ(CNmeaParser::GetField("a", nullptr, 0, 8), 0);
    EXPECT_STREQ(dest, "keep");
}

}  // namespace
}  // namespace tarnwell::test
