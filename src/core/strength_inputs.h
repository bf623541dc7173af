// The inputs of the stacking-strength check, as the main window's tab
// "Прочность" holds them: edit texts and item indexes, converted only when
// the check reads them. The names are the members of the "strength" section
// of data.txt; the box itself (length, width, height, board) comes from
// CostInputs.
#pragma once

#include <QString>

namespace kvorlan {

struct StrengthInputs {
    QString boxmass = QStringLiteral("10"); // gross mass of one filled box, kg
    // How the stack is given: 0 by the number of boxes in it, 1 by its height.
    int stackby = 0;
    QString stack = QStringLiteral("5"); // boxes one on another, the bottom one included
    QString stackheight = QStringLiteral("1500"); // height of the stack of boxes, mm
    QString storagedays = QStringLiteral("30"); // days the bottom box carries the load
    QString humidity = QStringLiteral("50"); // relative humidity of the store, %
    int stacking = 0; // 0 in columns, 1 interlocked
    int pallet = 0; // 0 fully supported, 1 over the pallet's edge or a gap between its boards
    // Board thickness, mm: the tab's own field, set to the profile's usual
    // value when the profile is chosen (3 mm is that of "В", the profile the
    // window starts with).
    QString thickness = QStringLiteral("3");

    bool operator==(const StrengthInputs&) const = default;
};

} // namespace kvorlan
