/*
 * Checks how typed commands become bytes on a sender. CommandChecksum XORs every character after
 * the first and writes '*' and two upper-case hex digits, or nothing when the XOR is zero.
 * SendCommandBox formats the box text by the CR LF and checksum options, sends it in one SendText
 * call and records it in a CCommandHistory. SendKey formats a stored key command but cuts it at a
 * literal backslash-n. SendMacroFile turns a file into MacroText and sends it as MacroPieces.
 * Nothing goes out while the sender reports that it is closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "terminal/CommandSend.h"

namespace tarnwell {
namespace {

// Records each SendText call as one string and answers IsOpen from open, so a test can count the
// calls and compare the exact bytes.
struct FakePort : ISender {
    bool open = true;
    std::vector<std::string> sent;
    bool IsOpen() const override { return open; }
    void SendText(std::string_view bytes) override { sent.emplace_back(bytes); }
};

// Worked case for "$GPGGA": G 0x47 ^ P 0x50 ^ G 0x47 ^ G 0x47 ^ A 0x41 gives 0x56, hence "*56";
// the leading '$' never enters the XOR.
TEST(CommandChecksum, XorFromTheSecondCharacter) {
    struct Case {
        const char* text;
        const char* checksum;
    };
    const Case cases[] = {
        {"$GPGGA", "*56"},
        {"$AA", ""},              // XOR zero: no checksum at all
        {"", ""},
        {"$", ""},
        {"XGPGGA", "*56"},        // the first character is skipped whatever it is
        {"$A*", "*6B"},           // '*' counts like the rest
        {"$\x01", "*01"},         // two hex digits, upper case
        {"$\xff", "*FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandChecksum(c.text), c.checksum) << c.text;
}

TEST(CommandSend, CommandBoxFormatsByTheOptions) {
    struct Case {
        const char* text;
        bool crLf, checksum;
        const char* bytes;
    };
    // The options work independently: the checksum follows the text and CR LF comes last, and a
    // zero checksum leaves only the CR LF.
    const Case cases[] = {
        {"$GPGGA", true, true, "$GPGGA*56\r\n"},
        {"$GPGGA", false, true, "$GPGGA*56"},
        {"$GPGGA", true, false, "$GPGGA\r\n"},
        {"$GPGGA", false, false, "$GPGGA"},
        {"$AA", true, true, "$AA\r\n"},
    };
    for (const auto& c : cases) {
        FakePort port;
        CCommandHistory history;
        const SendResult r = SendCommandBox(port, c.text, history, {c.crLf, c.checksum});
        ASSERT_EQ(port.sent.size(), 1u) << c.text;
        EXPECT_EQ(port.sent[0], c.bytes) << c.text;
        // The result's bytes field repeats exactly what was handed to the sender.
        EXPECT_EQ(r.bytes, c.bytes);
    }
}

TEST(CommandSend, LongCommandsGoOutWhole) {
    FakePort port;
    CCommandHistory history;
    // 129 characters, which must still leave in a single SendText call with the checksum and CR LF
    // added.
    const std::string text = "$PSRF100," + std::string(120, '1');
    SendCommandBox(port, text, history, {true, true});
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0], text + CommandChecksum(text) + "\r\n");
}

TEST(CommandSend, NothingGoesOutWhileThePortIsClosedOrTheBoxEmpty) {
    FakePort port;
    CCommandHistory history;
    port.open = false;
    // A closed port blocks all three senders, and SendMacroFile then returns false with no error
    // text, unlike the unreadable file further down.
    EXPECT_FALSE(SendCommandBox(port, "$PX", history, {}).sent);
    EXPECT_FALSE(SendKey(port, "$PX", {}).sent);
    std::string error;
    EXPECT_FALSE(SendMacroFile(port, "/nonexistent", error));
    EXPECT_TRUE(error.empty());
    port.open = true;
    // An empty box sends nothing even on an open port, and neither refusal adds to the history.
    EXPECT_FALSE(SendCommandBox(port, "", history, {}).sent);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_TRUE(history.Items().empty());
}

TEST(CommandHistory, SearchesFromTheSecondItemAndWraps) {
    CCommandHistory h;
    // Remember appends in order, giving items 0 "$PSRF100,1", 1 "$GPGGA" and 2 "$psrf100,2". Find
    // compares prefixes without regard to case, starting at index 1 and wrapping to 0, and returns
    // kNone when no item starts with the text.
    h.Remember("$PSRF100,1");
    h.Remember("$GPGGA");
    h.Remember("$psrf100,2");
    ASSERT_EQ(h.Items().size(), 3u);
    struct Case {
        const char* text;
        int found;
    };
    const Case cases[] = {
        {"$GPGGA", 1},
        {"$gpgga", 1},        // case-insensitive
        {"$PSRF", 2},         // second item onward first, so item 2 before item 0
        {"$PSRF100,1", 0},    // wraps back to the first
        {"$GPGGA,", CCommandHistory::kNone},
        {"", 1},              // everything matches an empty prefix: the second item
    };
    for (const auto& c : cases) EXPECT_EQ(h.Find(c.text), c.found) << c.text;
}

TEST(CommandHistory, KnownTextsAndPrefixesAddNothing) {
    FakePort port;
    CCommandHistory h;
    // Default options are used here; the last expectation shows that they add CR LF and no
    // checksum.
    SendCommandBox(port, "$PSRF100,1,9600", h, {});
    SendCommandBox(port, "$GPGGA", h, {});
    // A second send of a known text leaves the list as it was.
    SendCommandBox(port, "$GPGGA", h, {});
    EXPECT_EQ(h.Items(), (std::vector<std::string>{"$PSRF100,1,9600", "$GPGGA"}));
    SendCommandBox(port, "$PSRF", h, {});  // a prefix: selects the longer item
    EXPECT_EQ(h.Items().size(), 2u);
    EXPECT_EQ(h.Selected(), 0);
    EXPECT_EQ(port.sent.back(), "$PSRF\r\n");  // what was typed is what goes out
}

TEST(CommandSend, KeysCutAtBackslashN) {
    struct Case {
        const char* command;
        bool crLf, checksum;
        const char* bytes;
    };
    const std::string whole = "$PX\\nrest";
    const std::string sum = CommandChecksum(whole);
    // The backslash and 'n' are two ordinary characters in the stored command. SendKey puts CR LF
    // in their place and drops the rest. When a checksum is asked for, it is still computed over
    // the whole stored text and follows the cut.
    const std::string cutWithSum = "$PX\r\n" + sum;
    const Case cases[] = {
        {"$PX\\nrest", false, false, "$PX\r\n"},
        {"$PX\\nrest", true, false, "$PX\r\n\r\n"},
        {"$PX\\nrest", false, true, cutWithSum.c_str()},  // checksum over the whole stored command
        {"\\nabc", false, false, "\\nabc"},                 // at the very start: not a line end
        {"$GPGGA", true, true, "$GPGGA*56\r\n"},
        {"", true, true, "\r\n"},
    };
    for (const auto& c : cases) {
        FakePort port;
        const SendResult r = SendKey(port, c.command, {c.crLf, c.checksum});
        // Unlike SendCommandBox, SendKey reports sent even for an empty command, which then goes
        // out as only CR LF.
        EXPECT_TRUE(r.sent);
        ASSERT_EQ(port.sent.size(), 1u) << c.command;
        EXPECT_EQ(port.sent[0], c.bytes) << c.command;
        // In every case r.checksum is the checksum of the whole command, whatever the options.
        EXPECT_EQ(r.checksum, CommandChecksum(c.command));
    }
}

TEST(MacroFile, EveryLineIsFollowedByCrLf) {
    struct Case {
        const char* content;
        const char* text;
    };
    // A CR directly before an LF is dropped, the LF is kept, and CR LF is added after it.
    const Case cases[] = {
        {"A\n", "A\n\r\n"},
        {"A\r\nB", "A\n\r\nB\r\n"},  // CR LF reads as LF; a last line without LF still gets CR LF
        {"A\rB\n", "A\rB\n\r\n"},    // a lone CR is kept
        {"\n\n", "\n\r\n\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MacroText(c.content), c.text) << c.content;
}

TEST(MacroFile, ThousandCharactersGoOutAs512AndTheRest) {
    // Ten lines of 96 characters and LF become 99 each with their CR LF; a last
    // line of 8 characters without LF becomes 10.
    std::string content;
    for (int i = 0; i < 10; ++i) content += std::string(96, static_cast<char>('a' + i)) + "\n";
    content += "01234567";
    const std::string text = MacroText(content);
    // Exactly 1000 bytes, so the send below has to split at 512.
    ASSERT_EQ(text.size(), 1000u);

    const std::string path = ::testing::TempDir() + "macro-1000.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);

    FakePort port;
    std::string error;
    ASSERT_TRUE(SendMacroFile(port, path, error)) << error;
    ASSERT_EQ(port.sent.size(), 2u);
    // Pieces hold at most 512 bytes: 1000 splits as 512 + 488, 1024 as two full pieces, and 1025
    // leaves a last piece of 1.
    EXPECT_EQ(port.sent[0].size(), 512u);
    EXPECT_EQ(port.sent[1].size(), 488u);
    EXPECT_EQ(port.sent[0] + port.sent[1], text);

    EXPECT_EQ(MacroPieces(std::string(1024, 'x')).size(), 2u);
    EXPECT_EQ(MacroPieces(std::string(1025, 'x')).back().size(), 1u);
}

TEST(MacroFile, AnUnreadableFileSendsNothingAndSaysWhy) {
    FakePort port;
    std::string error;
    // A missing file returns false with an error that names the path, and nothing is sent.
    EXPECT_FALSE(SendMacroFile(port, ::testing::TempDir() + "no-such-macro.txt", error));
    EXPECT_NE(error.find("no-such-macro.txt"), std::string::npos);
    EXPECT_TRUE(port.sent.empty());
}

}  // namespace
}  // namespace tarnwell
