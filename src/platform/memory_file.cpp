/*
 * Carries a finished in-memory file to its place on disk: commitMemoryFile clears leftovers, opens
 * an AtomicFileWriter, lets copyTo feed it from readAt, and commits only after the last piece has
 * been taken.
 */
#include "platform/memory_file.h"

namespace kvorlan {

QString MemoryFile::errorString() const { return writeFailureText(failure_); }

bool MemoryFile::copyTo(AtomicFileWriter& out, QString* error) const
{
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0;;) {
        const qint64 n = readAt(at, piece.data(), piece.size());
        if (n < 0) {
            *error = writeFailureText({ WriteReason::InputOutput, {} });
            return false;
        }
        if (n == 0)
            return true;
        // Only the n bytes just read go out: the last piece is usually shorter than the 1 MiB
        // buffer, whose tail is uninitialised or stale.
        if (!out.write(QByteArrayView(piece.constData(), n))) {
            *error = out.errorString();
            return false;
        }
        at += n;
    }
}

bool commitMemoryFile(const MemoryFile& memory, const QString& path, QString* error)
{
    removeLeftoverTemporaryFiles(path, false);
    AtomicFileWriter out(path);
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    if (!memory.copyTo(out, error))
        return false; // the writer, going, removes its temporary file
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace kvorlan
