#pragma once
// "Keypad definition": pick one of the twenty keys and edit its caption and
// command. "Apply" stores the edits at once; "OK" stores and closes; "Cancel"
// closes, keeping what was applied.

#include <QDialog>

#include <functional>

#include "terminal/KeyPad.h"

class QComboBox;
class QLineEdit;

namespace tarnwell::gui {

class CKeypadDialog : public QDialog {
    Q_OBJECT
public:
    // `onApply` runs after each Apply (the open terminal relabels its keys).
    CKeypadDialog(CKeyTable& table, std::function<void()> onApply, QWidget* parent = nullptr);

    QComboBox* KeyList() const { return list_; }
    QLineEdit* CaptionEdit() const { return caption_; }
    QLineEdit* CommandEdit() const { return command_; }
    void Apply();
    void accept() override;

private:
    void LoadEdits();
    void StoreEdits();

    CKeypadDialogModel model_;
    std::function<void()> onApply_;
    QComboBox* list_;
    QLineEdit* caption_;
    QLineEdit* command_;
};

}  // namespace tarnwell::gui
