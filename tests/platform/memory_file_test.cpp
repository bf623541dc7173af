#include "platform/memory_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

// What a library that takes a path does with it: opens the name through the
// C runtime and writes.
bool writeThroughName(const QByteArray& name, const QByteArray& bytes)
{
    std::FILE* file = std::fopen(name.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    return std::fclose(file) == 0 && written;
}

TEST(MemoryFile, WhatIsWrittenByNameIsReadBackAndCommittedAndGoesWithIt)
{
    QByteArray name;
    const QByteArray book = QByteArray(3 << 20, 'b') + "end"; // more than one piece of the copy
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("книга.xlsx"));
    {
        const MemoryFile memory;
        ASSERT_TRUE(memory.valid()) << memory.errorString().toStdString();
        name = memory.path();
        ASSERT_TRUE(writeThroughName(name, book));
        EXPECT_EQ(memory.size(), book.size());
        char tail[8] = {};
        EXPECT_EQ(memory.readAt(book.size() - 3, tail, sizeof tail), 3);
        EXPECT_STREQ(tail, "end");
        EXPECT_EQ(memory.readAt(book.size() + 10, tail, sizeof tail), 0);
        QString error;
        ASSERT_TRUE(commitMemoryFile(memory, target, &error)) << error.toStdString();
    }
    // Nothing of it stays anywhere once it is gone (checked before anything
    // else is opened, which could take its number).
    EXPECT_FALSE(QFile::exists(QFile::decodeName(name)));
    QFile committed(target);
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_EQ(committed.readAll(), book);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("книга.xlsx") });
}

} // namespace
} // namespace kvorlan
