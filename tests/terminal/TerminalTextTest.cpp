/*
 * Checks how incoming text is merged into what the terminal already shows. PlanTerminalAppend
 * takes only the shown length and the new text and returns a TerminalEdit, and ApplyTerminalEdit
 * then changes the shown string. The rules covered are CRLF line ends, backspaces that erase new
 * or already shown characters, and dropping the front once the shown text reaches kTrimAt.
 */
#include "terminal/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwell {
namespace {

struct AppendCase {
    const char* name;
    std::string shown;
    std::string text;
    std::string expected;
};

class TerminalAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(TerminalAppend, ShowsWhatTheRulesSay) {
    const AppendCase& c = GetParam();
    std::string shown = c.shown;
    // The plan sees only the size of the shown text, so any erasing it asks for is expressed as
    // counts, not content.
    ApplyTerminalEdit(shown, PlanTerminalAppend(shown.size(), c.text));
    EXPECT_EQ(shown, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAppend,
    testing::Values(AppendCase{"crlf_line_appends_as_is", "x", "$GPGGA\r\n", "x$GPGGA\r\n"},
                    AppendCase{"lone_cr_becomes_crlf", "", "a\rb\r", "a\r\nb\r\n"},
                    AppendCase{"lone_lf_is_dropped", "", "a\nb\n", "ab"},
                    AppendCase{"lf_before_cr_still_one_line_end", "", "a\n\r", "a\r\n"},
                    AppendCase{"backspace_eats_new_char", "", "AB\b", "A"},
                    AppendCase{"two_leading_backspaces_eat_shown_chars", "hello", "\b\bXY", "helXY"},
                    AppendCase{"leading_backspaces_stop_at_start", "ab", "\b\b\b\bZ", "Z"},
                    AppendCase{"backspace_after_emptied_new_text_reaches_shown", "abc", "X\b\b", "ab"},
                    AppendCase{"backspace_eats_a_line_end_of_new_text", "", "A\r\n\b\b", "A"},
                    AppendCase{"empty_text_changes_nothing", "abc", "", "abc"}),
    [](const testing::TestParamInfo<AppendCase>& p) { return std::string(p.param.name); });

TEST(TerminalAppend, PlayedTextKeepsItsBackspaces) {
    std::string shown = "ab";
    // With the third argument false, backspaces are kept as characters, but the "\n\r" pair still
    // becomes one "\r\n".
    ApplyTerminalEdit(shown, PlanTerminalAppend(shown.size(), "\bX\b\n\r", false));
    EXPECT_EQ(shown, "ab\bX\b\r\n");
}

TEST(TerminalAppendTrim, FullTerminalLosesItsFirst4097CharactersFirst) {
    std::string shown(TerminalEdit::kTrimAt, 'a');
    shown[TerminalEdit::kTrimCount] = 'K';  // first character that survives
    TerminalEdit edit = PlanTerminalAppend(shown.size(), "\bZ\r");
    EXPECT_EQ(edit.dropFront, TerminalEdit::kTrimCount);
    ApplyTerminalEdit(shown, edit);
    // kTrimAt minus the kTrimCount trimmed characters, minus one shown character eaten by the
    // backspace, plus the three characters "Z\r\n".
    ASSERT_EQ(shown.size(), TerminalEdit::kTrimAt - TerminalEdit::kTrimCount - 1 + 3);
    EXPECT_EQ(shown.front(), 'K');
    EXPECT_EQ(shown.substr(shown.size() - 3), "Z\r\n");
}

TEST(TerminalAppendTrim, OneBelowTheLimitKeepsEverything) {
    TerminalEdit edit = PlanTerminalAppend(TerminalEdit::kTrimAt - 1, "x");
    EXPECT_EQ(edit.dropFront, 0u);
}

TEST(TerminalAppendTrim, LeadingBackspacesCountOnlyWhatIsLeftAfterTrimming) {
    // Twenty thousand backspaces are more than remain after trimming, so replaceTail is capped at
    // the kTrimAt - kTrimCount surviving characters.
    TerminalEdit edit = PlanTerminalAppend(TerminalEdit::kTrimAt, std::string(20000, '\b'));
    EXPECT_EQ(edit.replaceTail, TerminalEdit::kTrimAt - TerminalEdit::kTrimCount);
}

}  // namespace
}  // namespace tarnwell
