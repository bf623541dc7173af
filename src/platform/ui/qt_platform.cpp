#include "platform/ui/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace kvorlan {

void QtPlatform::showMessage(const QString& text, MessageKind kind)
{
    if (kind == MessageKind::Error)
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
    else
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool QtPlatform::askYesNo(const QString& text, const QString& title)
{
    return QMessageBox::question(QApplication::activeWindow(),
               title.isEmpty() ? QApplication::applicationName() : title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

std::optional<QString> QtPlatform::askSaveFileName(const QString& defaultName, const QString& filter)
{
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      QDir(currentDirectory()).filePath(defaultName), filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool QtPlatform::openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QString QtPlatform::clipboardText() { return QApplication::clipboard()->text(); }

void QtPlatform::setClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

void QtPlatform::setClipboardImage(const QImage& image) { QApplication::clipboard()->setImage(image); }

QString QtPlatform::programDirectory() { return QApplication::applicationDirPath(); }

QString QtPlatform::currentDirectory() { return QDir::currentPath(); }

} // namespace kvorlan
