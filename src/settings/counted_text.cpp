#include "settings/counted_text.h"

#include <QStringList>

namespace kvorlan {

QString countedText(const QString& forms, qint64 n, const QString& shown)
{
    const QStringList choices = forms.split(QLatin1Char('|'));
    const qint64 a = n < 0 ? -n : n;
    qsizetype form = 0;
    if (choices.size() >= 3) {
        const qint64 last = a % 10, lastTwo = a % 100;
        if (last == 1 && lastTwo != 11)
            form = 0;
        else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            form = 1;
        else
            form = 2;
    } else if (choices.size() == 2) {
        form = a == 1 ? 0 : 1;
    }
    return choices[form].arg(shown);
}

} // namespace kvorlan
