// Messages that name a count: their forms stand apart by '|' and the count
// picks one. Three forms follow the Russian rule (1, 21, 101...; 2-4, 22-24...;
// 5-20, 25-30... and 11-14), two the English one (1; any other), and one
// form serves every count.
#pragma once

#include <QString>

namespace kvorlan {

// The form for n, with %1 replaced by shown (n as the window writes it).
QString countedText(const QString& forms, qint64 n, const QString& shown);

} // namespace kvorlan
