/*
 * Keeps the twenty keys' captions and commands in an array indexed by key minus one, and maps key
 * numbers to settings sections and button ids both ways. The dialog model copies one key into its
 * public edits on Select and writes them back on Apply, or on Ok into the key its list text names.
 */
#include "terminal/KeyPad.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tarnwell {
namespace {

bool ValidKey(int key) { return key >= 1 && key <= kKeyCount; }

size_t Index(int key) { return static_cast<size_t>(key - 1); }

}  // namespace

CKeyTable::CKeyTable() {
    for (int k = 1; k <= kKeyCount; ++k) keys_[Index(k)].caption = std::to_string(k);
}

const KeyDef& CKeyTable::Get(int key) const {
    static const KeyDef kEmpty;
    // Out-of-range keys share one static empty definition instead of indexing the array.
    return ValidKey(key) ? keys_[Index(key)] : kEmpty;
}

void CKeyTable::Set(int key, KeyDef def) {
    if (ValidKey(key)) keys_[Index(key)] = std::move(def);
}

std::string CKeyTable::CaptionToSave(int key) const {
    const std::string& caption = Get(key).caption;
    return caption.empty() ? std::to_string(key) : caption;
}

std::string KeySection(int key) {
    char name[16];
    std::snprintf(name, sizeof name, "KeyPad%02d", key);
    return name;
}

int KeyControlId(int key) {
    if (!ValidKey(key)) return 0;
    // Key 9 gives 1013 and key 10 gives 1015, leaving 1014 out.
    return key <= 9 ? 1004 + key : 1005 + key;
}

int KeyForControlId(int id) {
    if (id >= 1005 && id <= 1013) return id - 1004;
    if (id >= 1015 && id <= 1025) return id - 1005;
    return 0;
}

CKeypadDialogModel::CKeypadDialogModel(CKeyTable& table) : table_(table) { Select(1); }

std::string CKeypadDialogModel::ListText(int key) { return "Key Pad " + std::to_string(key); }

void CKeypadDialogModel::Select(int key) {
    if (!ValidKey(key)) return;
    selected_ = key;
    caption = table_.Get(key).caption;
    command = table_.Get(key).command;
}

void CKeypadDialogModel::Apply() { table_.Set(selected_, {caption, command}); }

void CKeypadDialogModel::Ok(std::string_view listText) {
    constexpr std::string_view kPrefix = "Key Pad ";
    if (listText.size() <= kPrefix.size()) return;
    int key = 0;
    for (char c : listText.substr(kPrefix.size())) {
        // Stopping once the value passes 20 keeps long digit runs from overflowing; a result
        // outside 1 to 20, such as "Key Pad 25", is dropped by Set.
        if (c < '0' || c > '9' || key > kKeyCount) return;
        key = key * 10 + (c - '0');
    }
    table_.Set(key, {caption, command});
}

}  // namespace tarnwell
