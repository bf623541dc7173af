// The main window as the packing window sees it, with the main window's
// built-in texts.
#pragma once

#include "packing/main_window_link.h"

namespace kvorlan::test {

struct FakeMainWindow : MainWindowLink {
    QString length = QStringLiteral("300");
    QString width = QStringLiteral("200");
    QString height = QStringLiteral("100");
    QString gofr = QStringLiteral("4");
    QString order = QStringLiteral("14000");
    int profile = 0;
    QString packing = QStringLiteral("3000");

    QString boxLength() const override { return length; }
    QString boxWidth() const override { return width; }
    QString boxHeight() const override { return height; }
    QString boardThickness() const override { return gofr; }
    QString orderQuantity() const override { return order; }
    int fluteProfile() const override { return profile; }
    void setPackingCost(const QString& text) override { packing = text; }
};

} // namespace kvorlan::test
