// A platform for tests: records messages and documents, answers questions and
// save dialogs from queues, keeps a clipboard, and points both directories at
// a scratch folder of its own.
#pragma once

#include "platform/platform.h"
#include "support/qt_printers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace kvorlan::test {

class FakePlatform : public Platform {
public:
    FakePlatform();

    void showMessage(const QString& text, MessageKind kind = MessageKind::Information) override
    {
        messages.append(text);
        messageKinds.push_back(kind);
    }
    bool askYesNo(const QString& text, const QString& title = QString()) override;
    std::optional<QString> askSaveFileName(const QString& defaultName, const QString& filter) override;
    bool openDocument(const QString& path) override
    {
        openedDocuments.append(path);
        return opensDocuments;
    }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    void setClipboardImage(const QImage& image) override { clipboardImage = image; }
    QString programDirectory() override { return programDir; }
    QString currentDirectory() override { return currentDir; }

    // Forget everything recorded and start over in fresh scratch folders.
    void reset();

    QStringList messages;
    std::vector<MessageKind> messageKinds; // the icon of each message
    QStringList questions;
    QStringList questionTitles; // empty where the program's name is the title
    std::deque<bool> answers;             // answers to askYesNo; No when empty
    std::deque<std::optional<QString>> saveNames; // answers to save dialogs; cancel when empty
    QStringList saveDefaults;             // default names the dialogs offered
    QStringList openedDocuments;
    bool opensDocuments = true; // false: a machine with no viewer
    QString clipboard;
    QImage clipboardImage;
    QString programDir;
    QString currentDir;

private:
    std::unique_ptr<QTemporaryDir> scratch_;
};

// The fake in force during the current test.
FakePlatform& fakePlatform();

// Installs a fresh fake before every test.
class FakePlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kvorlan::test
