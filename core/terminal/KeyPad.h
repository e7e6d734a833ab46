#pragma once
// The twenty command keys of the NMEA terminal and the model of the dialog that
// defines them. The table is owned by the application (it outlives the terminal
// window) and is read from and written to the settings file by its owner.

#include <array>
#include <string>
#include <string_view>

namespace tarnwell {

inline constexpr int kKeyCount = 20;

struct KeyDef {
    std::string caption;
    std::string command;
    bool operator==(const KeyDef&) const = default;
};

class CKeyTable {
public:
    // Captions "1" ... "20", empty commands.
    CKeyTable();

    // Keys are numbered 1 ... 20; numbers outside that range are ignored
    // (Set) or read as an empty key (Get).
    const KeyDef& Get(int key) const;
    void Set(int key, KeyDef def);

    // The caption written to the settings file: an empty caption becomes the key's number.
    std::string CaptionToSave(int key) const;

    bool operator==(const CKeyTable&) const = default;

private:
    std::array<KeyDef, kKeyCount> keys_;
};

// The settings section of key n: "KeyPad01" ... "KeyPad20".
std::string KeySection(int key);

// The terminal's button of key n: 1005-1013 for keys 1-9, 1015-1025 for keys
// 10-20 (1014 is the checksum field). 0 outside 1 ... 20.
int KeyControlId(int key);
// The key of a button id, or 0.
int KeyForControlId(int id);

// The "Keypad definition" dialog without its widgets: the list "Key Pad 1" ...
// "Key Pad 20", the caption and command edits, "Apply", "OK" and "Cancel".
// Edits not applied are lost when another key is selected. Whoever runs the
// dialog relabels the open terminal's keys after Apply (while the terminal is
// open) and after the dialog closes, by either button.
class CKeypadDialogModel {
public:
    explicit CKeypadDialogModel(CKeyTable& table);

    static std::string ListText(int key);  // "Key Pad n"

    int SelectedKey() const { return selected_; }
    // The list's selection changed: the edits are reloaded from the table.
    void Select(int key);
    void Apply();
    // Stores the edits into the key named by the list's text (its text after
    // "Key Pad "). A text that names no key stores nothing.
    void Ok(std::string_view listText);
    void Ok() { Ok(ListText(selected_)); }

    std::string caption;  // the two edits
    std::string command;

private:
    CKeyTable& table_;
    int selected_ = 1;
};

}  // namespace tarnwell
