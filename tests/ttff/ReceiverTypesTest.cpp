/*
 * Checks the table of receiver types and the restart commands. It covers the names and their
 * order, lookup by name, the checksum and line end each command carries, and that IssueRestart
 * writes exactly one command for every row and mode.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TtffRig.h"
#include "ttff/ReceiverTypes.h"

namespace tarnwell {
namespace {

TEST(ReceiverTypes, SixNamesInListOrder) {
    const char* expected[] = {"PetrelD", "PetrelH", "Siskin", "Linnet", "Finch", "Wren"};
    ASSERT_EQ(kReceiverTypes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(kReceiverTypes[i].name, expected[i]) << i;
    // Lookup ignores case ("wren" finds index 5) but needs the whole name: "Petrel" matches
    // neither Petrel row and gives -1.
    EXPECT_EQ(FindReceiverType("wren"), 5);
    EXPECT_EQ(FindReceiverType("PetrelD"), 0);
    EXPECT_EQ(FindReceiverType("Petrel"), -1);
}

TEST(ReceiverTypes, RestartCommandsCarryTheirOwnChecksumAndLineEnd) {
    for (std::string_view cmd : {kColdRestart, kWarmRestart, kHotRestart}) {
        SCOPED_TRACE(std::string(cmd));
        ASSERT_EQ(cmd.front(), '$');
        ASSERT_EQ(cmd.substr(cmd.size() - 2), "\r\n");
        const size_t star = cmd.find('*');
        // Two hex digits plus "\r\n" follow the '*', so it must sit five characters from the end.
        ASSERT_EQ(star, cmd.size() - 5);
        unsigned sum = 0;
        // NMEA checksum: XOR of every byte between '$' and '*', printed as two upper-case hex
        // digits.
        for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(cmd[i]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_EQ(cmd.substr(star + 1, 2), hex);
    }
}

struct ModeCase {
    RestartMode mode;
    const char* text;
    const char* command;
};

TEST(ReceiverTypes, EveryRowSendsItsModeCommandOnceAsOneWrite) {
    const ModeCase cases[] = {
        {RestartMode::Cold, "Cold Start", "$PSRF101,0,0,0,0,0,0,12,4*10\r\n"},
        {RestartMode::Warm, "Warm Start", "$PSRF101,0,0,0,0,0,0,12,2*16\r\n"},
        {RestartMode::Hot, "Hot Start", "$PSRF101,0,0,0,0,0,0,12,0*14\r\n"},
    };
    for (const ModeCase& c : cases) {
        EXPECT_EQ(RestartModeText(c.mode), c.text);
        for (const ReceiverType& row : kReceiverTypes) {
            test::FakePort port;
            // FakePort records each write as one event, so a single event means the whole command
            // went out in one write.
            IssueRestart(port, row, c.mode);
            ASSERT_EQ(port.events.size(), 1u);
            EXPECT_EQ(port.events[0], c.command) << row.name;
        }
    }
}

}  // namespace
}  // namespace tarnwell
