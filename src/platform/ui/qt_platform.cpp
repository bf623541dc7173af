#include "platform/ui/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QMimeDatabase>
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

namespace {

// Icons and type names judged by a file's name alone. Qt's own provider
// reads the start of every file it lists to tell its type, and on Linux
// closing any descriptor of a file drops every POSIX lock the process holds
// on it: a dialog shown in the journal's folder would silently take SQLite's
// locks on journal.sqlite, -wal and -shm away from the open journal.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        const QMimeType mime = mimeOf(info);
        const QIcon themed = QIcon::fromTheme(mime.iconName());
        return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info); // "Folder" needs no reading
        return mimeOf(info).comment();
    }

private:
    static QMimeType mimeOf(const QFileInfo& info)
    {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

} // namespace

std::optional<QString> QtPlatform::askSaveFileName(const QString& defaultName, const QString& filter)
{
    // Qt's own dialog, so that the name-only provider is the one that lists
    // the folder (a desktop's native dialog would sniff the files itself).
    NameOnlyIconProvider icons;
    QFileDialog dialog(QApplication::activeWindow(), QString(), QDir(currentDirectory()).filePath(defaultName), filter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QDir(currentDirectory()).filePath(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().constFirst();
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
