#include "journal/xlsx_check.h"

#include <QByteArray>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>
#include <zlib.h>

namespace kvorlan {
namespace {

constexpr quint32 EndOfDirectorySignature = 0x06054b50;
constexpr quint32 DirectorySignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr qint64 EndOfDirectorySize = 22;
constexpr qint64 DirectoryEntrySize = 46;
constexpr qint64 LocalHeaderSize = 30;
constexpr qint64 Piece = 64 * 1024;

quint32 le16(const char* p) { return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8; }
quint32 le32(const char* p) { return le16(p) | le16(p + 2) << 16; }

std::optional<XlsxFault> fault(const QString& part, const QString& detail) { return XlsxFault { part, detail }; }

// Reads exactly size bytes at offset.
bool readExactly(const ReadAt& read, qint64 offset, char* buffer, qint64 size)
{
    while (size > 0) {
        const qint64 n = read(offset, buffer, size);
        if (n <= 0)
            return false;
        offset += n;
        buffer += n;
        size -= n;
    }
    return true;
}

struct Entry {
    QString name;
    quint32 method = 0, crc = 0, packed = 0, size = 0, localOffset = 0;
};

// The XML of one part, fed as it inflates; for the sheet, its rows and cells
// are counted on the way.
class XmlPart {
public:
    explicit XmlPart(bool sheet)
        : sheet_(sheet)
    {
    }

    // False once the XML is found wrong; what is wrong in detail().
    bool feed(const char* data, qint64 size)
    {
        xml_.addData(QByteArray(data, size));
        return pull();
    }
    bool finish()
    {
        if (!pull())
            return false;
        if (!done_) {
            detail_ = QStringLiteral("the XML ends before its last element (line %1)").arg(xml_.lineNumber());
            return false;
        }
        return true;
    }
    QString detail() const { return detail_; }
    qint64 rows() const { return rows_; }
    qint64 cells() const { return cells_; }

private:
    bool pull()
    {
        while (!xml_.atEnd()) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::EndDocument)
                done_ = true;
            if (!sheet_ || token != QXmlStreamReader::StartElement)
                continue;
            if (xml_.name() == u"row") {
                ++rows_;
                const QStringView r = xml_.attributes().value(QStringLiteral("r"));
                if (r.toLongLong() != rows_) {
                    detail_ = QStringLiteral("row %1 stands where row %2 belongs").arg(r.toString()).arg(rows_);
                    return false;
                }
            } else if (xml_.name() == u"c") {
                ++cells_;
            }
        }
        if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            detail_
                = QStringLiteral("not well-formed XML at line %1: %2").arg(xml_.lineNumber()).arg(xml_.errorString());
            return false;
        }
        return true;
    }

    QXmlStreamReader xml_;
    bool sheet_;
    bool done_ = false;
    qint64 rows_ = 0, cells_ = 0;
    QString detail_;
};

// Inflates one part, checking its size and checksum, and its XML when it is XML.
std::optional<XlsxFault> checkPart(
    const ReadAt& read, qint64 fileSize, const Entry& entry, const XlsxContents& expected)
{
    char header[LocalHeaderSize];
    if (!readExactly(read, entry.localOffset, header, LocalHeaderSize) || le32(header) != LocalSignature)
        return fault(entry.name, QStringLiteral("no local header where the directory points"));
    const qint64 start = qint64(entry.localOffset) + LocalHeaderSize + le16(header + 26) + le16(header + 28);
    if (start + qint64(entry.packed) > fileSize)
        return fault(entry.name, QStringLiteral("the part runs past the end of the file"));
    const bool isXml = entry.name.endsWith(QStringLiteral(".xml")) || entry.name.endsWith(QStringLiteral(".rels"));
    const bool isSheet = entry.name == expected.sheetPart;
    XmlPart xml(isSheet);

    z_stream z {};
    if (entry.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return fault(entry.name, QStringLiteral("cannot inflate"));
    struct End {
        z_stream* z;
        bool active;
        ~End()
        {
            if (active)
                inflateEnd(z);
        }
    } end { &z, entry.method == Z_DEFLATED };

    QByteArray in(Piece, Qt::Uninitialized), out(Piece, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    qint64 produced = 0;
    const auto take = [&](const char* data, qint64 n) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
        produced += n;
        return !isXml || xml.feed(data, n);
    };
    bool streamEnded = entry.method != Z_DEFLATED;
    for (qint64 at = 0; at < qint64(entry.packed);) {
        const qint64 n = std::min<qint64>(Piece, qint64(entry.packed) - at);
        if (!readExactly(read, start + at, in.data(), n))
            return fault(entry.name, QStringLiteral("cannot be read"));
        at += n;
        if (entry.method != Z_DEFLATED) {
            if (!take(in.constData(), n))
                return fault(entry.name, xml.detail());
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(n);
        while (z.avail_in > 0 && !streamEnded) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return fault(entry.name, QStringLiteral("damaged compressed data"));
            const qint64 got = out.size() - qint64(z.avail_out);
            if (got > 0 && !take(out.constData(), got))
                return fault(entry.name, xml.detail());
            streamEnded = status == Z_STREAM_END;
            if (status == Z_BUF_ERROR && got == 0)
                return fault(entry.name, QStringLiteral("damaged compressed data"));
        }
    }
    if (!streamEnded)
        return fault(entry.name, QStringLiteral("the compressed data end early"));
    if (produced != qint64(entry.size) || crc != entry.crc)
        return fault(entry.name,
            QStringLiteral("%1 bytes where %2 were recorded, or a wrong checksum").arg(produced).arg(entry.size));
    if (isXml && !xml.finish())
        return fault(entry.name, xml.detail());
    if (isSheet && (xml.rows() != expected.rows || xml.cells() != expected.cells))
        return fault(entry.name,
            QStringLiteral("%1 rows and %2 cells where %3 and %4 were written")
                .arg(xml.rows())
                .arg(xml.cells())
                .arg(expected.rows)
                .arg(expected.cells));
    return std::nullopt;
}

} // namespace

std::optional<XlsxFault> checkXlsxBook(const ReadAt& read, qint64 size, const XlsxContents& expected)
{
    // The end of the directory: the book has no zip comment, so it is the
    // last 22 bytes; a comment is allowed for all that.
    const qint64 tail = std::min<qint64>(size, EndOfDirectorySize + 0xFFFF);
    QByteArray end(tail, Qt::Uninitialized);
    if (tail < EndOfDirectorySize || !readExactly(read, size - tail, end.data(), tail))
        return fault(QString(), QStringLiteral("too short for a zip"));
    qint64 eocd = -1;
    for (qint64 i = tail - EndOfDirectorySize; i >= 0 && eocd < 0; --i)
        if (le32(end.constData() + i) == EndOfDirectorySignature)
            eocd = i;
    if (eocd < 0)
        return fault(QString(), QStringLiteral("no end of the zip directory"));
    const char* e = end.constData() + eocd;
    const quint32 count = le16(e + 10), directorySize = le32(e + 12), directoryOffset = le32(e + 16);
    if (qint64(directoryOffset) + directorySize > size - tail + eocd)
        return fault(QString(), QStringLiteral("the zip directory lies outside the file"));
    QByteArray directory(directorySize, Qt::Uninitialized);
    if (!readExactly(read, directoryOffset, directory.data(), directorySize))
        return fault(QString(), QStringLiteral("the zip directory cannot be read"));

    std::vector<Entry> entries;
    for (qint64 at = 0; at < directorySize;) {
        const char* h = directory.constData() + at;
        if (at + DirectoryEntrySize > directorySize || le32(h) != DirectorySignature)
            return fault(QString(), QStringLiteral("a damaged zip directory entry"));
        const qint64 next = at + DirectoryEntrySize + le16(h + 28) + le16(h + 30) + le16(h + 32);
        if (next > directorySize)
            return fault(QString(), QStringLiteral("a damaged zip directory entry"));
        Entry entry;
        entry.name = QString::fromUtf8(h + DirectoryEntrySize, le16(h + 28));
        entry.method = le16(h + 10);
        entry.crc = le32(h + 16);
        entry.packed = le32(h + 20);
        entry.size = le32(h + 24);
        entry.localOffset = le32(h + 42);
        if (entry.method != 0 && entry.method != Z_DEFLATED)
            return fault(entry.name, QStringLiteral("compressed in a way a spreadsheet reader does not know"));
        entries.push_back(entry);
        at = next;
    }
    if (entries.size() != count)
        return fault(QString(), QStringLiteral("%1 parts listed where %2 were counted").arg(entries.size()).arg(count));

    QSet<QString> names;
    for (const Entry& entry : entries) {
        if (const auto wrong = checkPart(read, size, entry, expected))
            return wrong;
        names.insert(entry.name);
    }
    for (const QString& needed :
        { QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml"), expected.sheetPart })
        if (!names.contains(needed))
            return fault(needed, QStringLiteral("missing"));
    return std::nullopt;
}

} // namespace kvorlan
