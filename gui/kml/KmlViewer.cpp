/*
 * Hands the path to the desktop's URL handler as a local-file URL.
 */
#include "kml/KmlViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace tarnwell::gui {

void CDesktopKmlViewer::Open(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace tarnwell::gui
