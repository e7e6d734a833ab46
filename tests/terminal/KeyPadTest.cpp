/*
 * Checks the table of twenty keypad keys, how key numbers map to settings sections and dialog
 * control ids, and CKeypadDialogModel. That model edits one selected key at a time and writes it
 * into the CKeyTable only on Apply or Ok.
 */
#include <gtest/gtest.h>

#include "terminal/KeyPad.h"

namespace tarnwell {
namespace {

TEST(KeyTable, DefaultsSectionsAndButtons) {
    const CKeyTable t;
    struct Case {
        int key;
        const char* caption;
        const char* section;
        int controlId;
    };
    // Keys 1 to 9 map to 1004 + key and keys 10 to 20 map to 1005 + key, so key 10 gets 1015; 0,
    // 21 and 1014 map to nothing.
    const Case cases[] = {
        {1, "1", "KeyPad01", 1005},
        {9, "9", "KeyPad09", 1013},
        {10, "10", "KeyPad10", 1015},  // 1014 is the checksum field
        {20, "20", "KeyPad20", 1025},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.Get(c.key).caption, c.caption);
        EXPECT_EQ(t.Get(c.key).command, "");
        EXPECT_EQ(KeySection(c.key), c.section);
        EXPECT_EQ(KeyControlId(c.key), c.controlId);
        EXPECT_EQ(KeyForControlId(c.controlId), c.key);
    }
    EXPECT_EQ(KeyControlId(0), 0);
    EXPECT_EQ(KeyControlId(21), 0);
    EXPECT_EQ(KeyForControlId(1014), 0);
    EXPECT_EQ(t.Get(21).caption, "");
}

TEST(KeyTable, AnEmptyCaptionIsSavedAsTheKeyNumber) {
    CKeyTable t;
    t.Set(7, {"", "$PX"});
    t.Set(8, {"Cold", "$PY"});
    EXPECT_EQ(t.CaptionToSave(7), "7");
    EXPECT_EQ(t.CaptionToSave(8), "Cold");
    EXPECT_EQ(t.Get(7).caption, "");  // the table itself keeps what was typed
}

TEST(KeypadDialog, ApplyKeepsSelectingLosesOkStoresByListText) {
    CKeyTable t;
    CKeypadDialogModel d(t);
    EXPECT_EQ(d.SelectedKey(), 1);
    EXPECT_EQ(d.caption, "1");

    d.Select(3);
    d.caption = "Three";
    d.command = "$P3";
    d.Select(4);  // not applied: lost
    EXPECT_EQ(t.Get(3).caption, "3");
    EXPECT_EQ(d.caption, "4");

    d.caption = "Four";
    d.command = "$P4";
    d.Apply();
    EXPECT_EQ(t.Get(4).command, "$P4");

    d.Select(12);
    d.caption = "Twelve";
    // Ok writes the selected key, and the dialog stays usable for further edits.
    d.Ok();
    EXPECT_EQ(t.Get(12).caption, "Twelve");

    d.caption = "X";
    d.Ok("Key Pad 20");  // the key comes from the list's text
    EXPECT_EQ(t.Get(20).caption, "X");
    const CKeyTable before = t;
    // A list text whose number is out of range, missing or not a number writes nothing.
    d.Ok("Key Pad 99");
    d.Ok("Key Pad ");
    d.Ok("garbage");
    EXPECT_EQ(t, before);
    EXPECT_EQ(CKeypadDialogModel::ListText(5), "Key Pad 5");
}

}  // namespace
}  // namespace tarnwell
