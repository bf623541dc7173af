// Everything that blocks or reaches outside the process: message and question
// boxes, save dialogs, opening a document, the clipboard and the directories.
// The program installs the Qt implementation; tests install a fake that
// records and answers, so no test opens a modal box or a viewer.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace kvorlan {

// What a message box tells: an error (a text that is not a number, a file
// that cannot be read or written, a failure reported by the system) carries
// the error icon, anything else the information icon.
enum class MessageKind { Information, Error };

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box with one OK button.
    virtual void showMessage(const QString& text, MessageKind kind = MessageKind::Information) = 0;
    // A modal question with Yes and No and the question icon; true for Yes.
    // An empty title gives the program's name.
    virtual bool askYesNo(const QString& text, const QString& title = QString()) = 0;
    // A modal save dialog; nullopt when the user cancels.
    virtual std::optional<QString> askSaveFileName(const QString& defaultName, const QString& filter) = 0;
    // Has the operating system open a document in its viewer; false when it
    // could not (no program to open it with, as on a machine without a viewer).
    virtual bool openDocument(const QString& path) = 0;
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void setClipboardImage(const QImage& image) = 0;
    // Folder of the executable (palletize.ini, guide.docx, the downloaded update).
    virtual QString programDirectory() = 0;
    // Folder in which data.txt, prlist.txt and the language files live.
    virtual QString currentDirectory() = 0;
};

// The installed implementation. Before one is installed a headless one is in
// force: messages go to standard error, questions are answered No, dialogs
// are cancelled, documents are not opened.
Platform& platform();
// Installs p (not owned) and returns the previous one; nullptr restores the
// headless one.
Platform* setPlatform(Platform* p);

// Paths in the two directories.
QString currentDirFile(const QString& name);
QString programDirFile(const QString& name);
// The login name of the user running the program; empty when the system
// does not tell it.
QString systemUserName();
// The file version in an executable's version record ("8.0.0.0"); empty when
// the file has none, as executables on Linux never do.
QString executableFileVersion(const QString& path);

} // namespace kvorlan
