#include "common/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "common/Text.h"

namespace tarnwell::gui {

MsgAnswer CQtMessageBox::Show(const std::string& text, const std::string& caption, MsgIcon icon,
                              MsgButtons buttons) {
    if (QThread::currentThread() == qApp->thread()) return ShowHere(text, caption, icon, buttons);
    MsgAnswer answer = MsgAnswer::Cancel;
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
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2) names << parts[i];
    return names.join(QStringLiteral(";;"));
}

std::optional<std::string> CQtFileChooser::SaveFileName(const std::string& filter, const std::string&) {
    // The caller asks about overwriting itself, with its own words.
    const QString path = QFileDialog::getSaveFileName(parent_.data(), QString(), QString(), QtFilter(filter), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> CQtFileChooser::OpenFileName(const std::string& filter, const std::string&) {
    const QString path = QFileDialog::getOpenFileName(parent_.data(), QString(), QString(), QtFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace tarnwell::gui
