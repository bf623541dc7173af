// The platform of the running program: Qt message boxes, file dialogs, the
// desktop's document viewer and the system clipboard.
#pragma once

#include "platform/platform.h"

namespace kvorlan {

class QtPlatform : public Platform {
public:
    void showMessage(const QString& text, MessageKind kind = MessageKind::Information) override;
    bool askYesNo(const QString& text, const QString& title = QString()) override;
    std::optional<QString> askSaveFileName(const QString& defaultName, const QString& filter) override;
    bool openDocument(const QString& path) override;
    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    void setClipboardImage(const QImage& image) override;
    QString programDirectory() override;
    QString currentDirectory() override;
};

} // namespace kvorlan
