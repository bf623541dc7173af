// A file without a name that lives in memory and goes with the process: a
// library that writes to a path (the spreadsheet writer) builds its file
// there, and the result is then copied into an AtomicFileWriter, so a crash
// or a kill while it is built leaves nothing on any disk.
#pragma once

#include "platform/text_file.h"

#include <QByteArray>
#include <QString>

namespace kvorlan {

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    // Why it could not be made, in the user's words.
    QString errorString() const;
    // A name that opens this same file, for a library that takes a path.
    QByteArray path() const;
    // Its size in bytes; -1 when it cannot be told.
    qint64 size() const;
    // Reads up to size bytes at offset: the count read, -1 on an error.
    qint64 readAt(qint64 offset, char* buffer, qint64 size) const;
    // Copies the whole file into the writer a piece at a time; false with the
    // reason when a read or a write fails.
    bool copyTo(AtomicFileWriter& out, QString* error) const;

private:
    qintptr fd_ = -1; // a descriptor, or a handle where the system has those
    WriteFailure failure_;
    QString name_; // where the system has no file without a name: the temporary file's
};

// Creates the file at path through an AtomicFileWriter from the memory file's
// bytes: the old file stays byte for byte until the new one is whole.
bool commitMemoryFile(const MemoryFile& memory, const QString& path, QString* error);

} // namespace kvorlan
