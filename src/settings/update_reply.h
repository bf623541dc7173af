// The pieces of the program update that are plain text work: cutting the
// update service's reply, checking the file name it offers, the request
// address, the progress positions, the replacement script and the switch on
// the tab "Обновления".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kvorlan {

// What the service's reply offers. The reply is searched as plain text, not
// parsed: link is the text after the first "\"href\":\"" up to the next '"';
// fileName is the text inside the link after the first "filename=" up to the
// next '&' (or the link's end); sizeText is the text of the whole reply after
// the first "fsize=" up to the next "&hid" (empty without either).
// link is nullopt when the reply offers nothing: no quoted href name followed
// by ":\"", no closing quote, or no "filename=" in the link.
struct UpdateReply {
    std::optional<QString> link;
    QString fileName;
    QString sizeText;
};
UpdateReply parseUpdateReply(const QByteArray& reply);

// A name that can only mean a file in the program's own folder: not empty, at
// most 255 characters, not "." or "..", and free of path separators, drive
// colons, control characters and the characters Windows forbids in names.
bool isPlainFileName(const QString& name);

// The request for the published file's download link: service base address,
// "/v1/disk/public/resources/download", and the public link as the value of
// "public_key" exactly as configured.
QUrl updateRequestUrl(const QString& service, const QString& publicLink);

// ProgressBar1's position before reading block blockCount of a download whose
// expected size is expectedBytes: round(blockCount / (expectedBytes / 1024) × 100)
// with halves to even, kept within 0..100 as the bar keeps it. An expected size
// of 0 or less (program file not found) shows 0 throughout.
int downloadProgressPosition(qint64 blockCount, qint64 expectedBytes);

// The script that replaces the program after it has ended.
struct ReplacementScript {
    QString fileName; // in the current directory
    QStringList lines; // each ends with the flavour's line end
    QByteArray bytes; // the file's exact contents
};
// Windows: "ren.bat", six fixed lines for "Kvorlan.exe" in the current
// directory, Windows-1251 with CR LF.
ReplacementScript windowsReplacementScript();
// Elsewhere: "ren.sh", a POSIX shell script that waits 2 seconds, moves
// "<name>.new" over "<name>" in programDir, starts the program and deletes
// itself. Names and folder are local, never the service's text; each is
// single-quoted for the shell. UTF-8 with LF.
ReplacementScript posixReplacementScript(const QString& programDir, const QString& programFileName);

// The update switch (Label61 double-click and Button7): the first "No" in the
// caption becomes "Yes"; failing that the first "Yes" becomes "No"; a caption
// with neither stays as it is. Case-sensitive.
QString switchUpdateCaption(const QString& caption);

} // namespace kvorlan
