// The update service's reply is outside input: whatever it holds, the cut
// pieces stay inside their delimiters, and a file name that passes the plain
// name check cannot leave the program's folder.
#include "settings/update_reply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const kvorlan::UpdateReply reply = kvorlan::parseUpdateReply(bytes);
    if (reply.sizeText.contains(u"&hid"))
        std::abort();
    if (reply.link) {
        if (reply.link->contains(u'"') || reply.fileName.contains(u'&') || !reply.link->contains(reply.fileName))
            std::abort();
        if (kvorlan::isPlainFileName(reply.fileName)) {
            const QString& n = reply.fileName;
            if (n.contains(u'/') || n.contains(u'\\') || n.contains(u':') || n == u".." || n.isEmpty())
                std::abort();
        }
        (void)kvorlan::updateRequestUrl(QStringLiteral("https://127.0.0.1"), *reply.link);
    } else if (!reply.fileName.isEmpty()) {
        std::abort();
    }
    return 0;
}
