/*
 * Puts the core's message-box and file-chooser prompts on Qt. Show hands a request made off the
 * user-interface thread to that thread with a blocking queued call and waits; ShowHere converts
 * the Windows-1252 text, maps the icon and button kinds to Qt's and maps the pressed button back.
 * SaveFileName and OpenFileName build a QFileDialog whose filter comes from QtFilter and pass it
 * to Ask. Ask runs the dialog, adds the extension of the chosen filter when saving, and keeps the
 * chosen folder in lastDirectory_ so the next dialog of this chooser opens there.
 */
#include "common/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "common/Text.h"

namespace tarnwell::gui {

MsgAnswer CQtMessageBox::Show(const std::string& text, const std::string& caption, MsgIcon icon,
                              MsgButtons buttons) {
    // On the user-interface thread the box runs directly, because a blocking queued call to the
    // caller's own thread would wait on itself forever.
    if (QThread::currentThread() == qApp->thread()) return ShowHere(text, caption, icon, buttons);
    MsgAnswer answer = MsgAnswer::Cancel;
    // Capturing by reference is sound because BlockingQueuedConnection returns only after the
    // lambda has run and written `answer`.
    QMetaObject::invokeMethod(
        qApp, [&] { answer = ShowHere(text, caption, icon, buttons); }, Qt::BlockingQueuedConnection);
    return answer;
}

MsgAnswer CQtMessageBox::ShowHere(const std::string& text, const std::string& caption, MsgIcon icon,
                                  MsgButtons buttons) {
    QMessageBox box(parent_.data());
    box.setWindowTitle(FromCp1252(caption));
    box.setText(FromCp1252(text));
    switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MsgButtons::AbortRetryIgnore:
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            break;
    }
    // exec blocks until the box is dismissed; every result not listed, Cancel among them, is
    // reported as Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok: return MsgAnswer::Ok;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Abort: return MsgAnswer::Abort;
        case QMessageBox::Retry: return MsgAnswer::Retry;
        case QMessageBox::Ignore: return MsgAnswer::Ignore;
        default: return MsgAnswer::Cancel;
    }
}

QString CQtFileChooser::QtFilter(const std::string& filter) {
    QStringList names;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        QString name = FromCp1252(entry.description);
        // The dialog lists what the parentheses name; a description without them gets the patterns.
        if (!name.endsWith(QLatin1Char(')'))) {
            QStringList patterns;
            for (const std::string& p : entry.patterns) patterns << QString::fromStdString(p);
            name += QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        names << name.replace(QLatin1Char(';'), QLatin1Char(' '));
    }
    return names.join(QStringLiteral(";;"));
}

std::optional<std::string> CQtFileChooser::Ask(QFileDialog& dialog, const std::string& filter,
                                               const std::string& defaultExtension, bool save) {
    // Before the first choice the dialog keeps Qt's starting folder.
    if (!lastDirectory_.isEmpty()) dialog.setDirectory(lastDirectory_);
    const int result = runDialog ? runDialog(dialog) : dialog.exec();
    // A rejected dialog or one with no selected file gives no name.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::string path = dialog.selectedFiles().constFirst().toStdString();
    if (path.empty()) return std::nullopt;
    if (save) {
        const std::vector<FileFilterEntry> entries = ParseFileFilter(filter);
        // QtFilter made one name per parsed entry in the same order, so the position of the
        // selected filter in the dialog's list picks its entry; a position out of range falls back
        // to an empty entry, leaving only `defaultExtension` to FilterExtension.
        const qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
        const FileFilterEntry entry =
            chosen >= 0 && chosen < static_cast<qsizetype>(entries.size()) ? entries[static_cast<size_t>(chosen)]
                                                                           : FileFilterEntry{};
        path = WithDefaultExtension(path, FilterExtension(entry, defaultExtension));
    }
    // The folder is taken from the final path, after any extension was added.
    lastDirectory_ = QFileInfo(QString::fromStdString(path)).absolutePath();
    return path;
}

std::optional<std::string> CQtFileChooser::SaveFileName(const std::string& filter,
                                                        const std::string& defaultExtension) {
    QFileDialog dialog(parent_.data(), QString(), QString(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks about overwriting itself, with its own words, once the
    // extension is on the name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return Ask(dialog, filter, defaultExtension, true);
}

std::optional<std::string> CQtFileChooser::OpenFileName(const std::string& filter,
                                                        const std::string& defaultExtension) {
    QFileDialog dialog(parent_.data(), QString(), QString(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile only accepts a file that is already there.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Ask(dialog, filter, defaultExtension, false);
}

}  // namespace tarnwell::gui
