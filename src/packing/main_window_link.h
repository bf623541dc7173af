// What the packing window needs of the main window: the box and the order it
// hands to the palletizer, and the field that takes the packing cost back.
// The main window implements it; the packing window never sees its controls.
#pragma once

#include <QString>

namespace kvorlan {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // Texts of the main window's fields as typed.
    virtual QString boxLength() const = 0; // Edit1
    virtual QString boxWidth() const = 0; // Edit2
    virtual QString boxHeight() const = 0; // Edit3; "0" for a flat product
    virtual QString boardThickness() const = 0; // Edit4 (gofr)
    virtual QString orderQuantity() const = 0; // Edit10
    // Item index of the flute profile choice (RadioGroup1): 0 "В", 1 "С", -1 none.
    virtual int fluteProfile() const = 0;
    // Replaces the text of the packing cost of the order (Edit11).
    virtual void setPackingCost(const QString& text) = 0;
};

} // namespace kvorlan
