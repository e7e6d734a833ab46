#pragma once
// Message boxes and file dialogs for the core's prompt interfaces. A message
// asked for from another thread (a port reader) is shown on the user-interface
// thread, and the caller waits for the answer.

#include <QPointer>
#include <QWidget>

#include <functional>

class QFileDialog;

#include "common/FileChooser.h"
#include "common/MessageBox.h"

namespace tarnwell::gui {

class CQtMessageBox final : public IMessageBox {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons) override;

private:
    MsgAnswer ShowHere(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons);
    QPointer<QWidget> parent_;
};

class CQtFileChooser final : public IFileChooser {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string& defaultExtension) override;
    std::optional<std::string> OpenFileName(const std::string& filter, const std::string& defaultExtension) override;

    // "NMEA Files (*.txt)|*.txt||" -> "NMEA Files (*.txt)"; "*.*" lists every file.
    static QString QtFilter(const std::string& filter);

    // Runs each file dialog; tests replace it to look at the dialog and answer it.
    std::function<int(QFileDialog&)> runDialog;

private:
    std::optional<std::string> Ask(QFileDialog& dialog, const std::string& filter, const std::string& defaultExtension,
                                   bool save);
    QPointer<QWidget> parent_;
    // Where the last file was chosen: the next dialog starts there, so a
    // recording just made is at hand when it is to be played.
    QString lastDirectory_;
};

}  // namespace tarnwell::gui
