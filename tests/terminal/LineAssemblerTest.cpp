/*
 * Checks CLineAssembler, which collects received bytes into lines. A line is complete once both a
 * CR and an LF have arrived since the last one, in either order and not necessarily adjacent. A
 * line that reaches kMaxLine bytes is handed on as a piece. Feed passes each completed line to a
 * callback, Push does the same one byte at a time together with Line, and Pending holds the bytes
 * of the unfinished line.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/LineAssembler.h"

namespace tarnwell {
namespace {

// Feeds the whole string in one call and collects every completed line.
std::vector<std::string> Lines(CLineAssembler& a, const std::string& bytes) {
    std::vector<std::string> out;
    a.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
           [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

TEST(LineAssembler, CompletesOnceBothCrAndLfWereSeen) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
        std::string pending;
    };
    const Case cases[] = {
        {"CR LF", "$A\r\n$B\r\n", {"$A\r\n", "$B\r\n"}, ""},
        {"LF CR", "$A\n\r", {"$A\n\r"}, ""},
        {"not adjacent", "a\rb\nc", {"a\rb\n"}, "c"},
        {"LF only never completes", "a\nb\nc\n", {}, "a\nb\nc\n"},
        {"CR CR LF", "a\r\r\n", {"a\r\r\n"}, ""},
        {"empty", "", {}, ""},
    };
    for (const auto& c : cases) {
        CLineAssembler a;
        EXPECT_EQ(Lines(a, c.input), c.lines) << c.name;
        EXPECT_EQ(a.Pending(), c.pending) << c.name;
    }
}

TEST(LineAssembler, EndlessLineComesInBoundedPieces) {
    CLineAssembler a;
    const std::string binary(CLineAssembler::kMaxLine * 2 + 10, '\x55');
    // 2 × kMaxLine + 12 bytes come out as two full pieces and a last line of 10 bytes plus CR LF.
    const auto lines = Lines(a, binary + "\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), CLineAssembler::kMaxLine);
    EXPECT_EQ(lines[1].size(), CLineAssembler::kMaxLine);
    EXPECT_EQ(lines[2], std::string(10, '\x55') + "\r\n");
    std::string joined;
    for (const auto& l : lines) joined += l;
    EXPECT_EQ(joined, binary + "\r\n");  // every byte passed on, in order
}

TEST(LineAssembler, PiecesResetTheFlags) {
    // A CR inside a piece that is cut does not pair with an LF of the next piece.
    CLineAssembler a;
    std::string s(CLineAssembler::kMaxLine - 1, 'x');
    s += '\r';
    // The first kMaxLine bytes end in a CR and are cut, which clears both flags. "ab\n" alone
    // therefore does not complete, and the CR after "cd" then pairs with that LF.
    const auto lines = Lines(a, s + "ab\ncd\r");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), CLineAssembler::kMaxLine);
    EXPECT_EQ(lines[1], "ab\ncd\r");
}

TEST(LineAssembler, FeedingRunsEqualsPushingBytes) {
    std::mt19937 rng(9);
    const char alphabet[] = "\r\nab$,*";
    std::string stream;
    for (int i = 0; i < 200000; ++i) {
        // Mostly short lines, now and then a run long enough to be cut into pieces.
        stream += (rng() % 5000 == 0) ? std::string(5000 + rng() % 4000, 'q') : std::string(1, alphabet[rng() % 8]);
    }
    CLineAssembler runs, bytes;
    std::vector<std::string> fromRuns, fromBytes;
    for (size_t i = 0; i < stream.size();) {
        // A run length of 0 can occur, and feeding it must change nothing.
        const size_t n = std::min<size_t>(stream.size() - i, rng() % 7000);
        runs.Feed(reinterpret_cast<const uint8_t*>(stream.data() + i), n,
                  [&](std::string_view line) { fromRuns.emplace_back(line); });
        i += n;
    }
    for (char c : stream) {
        if (bytes.Push(static_cast<uint8_t>(c))) fromBytes.emplace_back(bytes.Line());
    }
    EXPECT_EQ(fromRuns, fromBytes);
    EXPECT_EQ(runs.Pending(), bytes.Pending());
}

}  // namespace
}  // namespace tarnwell
