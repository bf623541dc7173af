// The blank as lines in millimetres, unscaled and unrounded: the die-cut box
// blank (outline, slots, sloped glue flap, creases, the board's direction mark
// and the ten dimension texts) and the flat sheet. The DXF file for the die
// maker is written from it; the picture of the main window draws the same
// lines at its own scale, rounded to pixels.
//
// Coordinates: origin at the blank's top-left corner, x to the right along the
// blank's length, y downward across it (as in the picture).
#pragma once

#include "costing/cost_calculation.h"

#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace kvorlan {

struct BlankText {
    enum Align { Left, Centre, Right };
    QString text;
    // The top of the text: its left end, middle or right end as align says.
    QPointF at;
    Align align = Left;
};

struct BlankGeometry {
    enum Kind { Box, Sheet };
    Kind kind = Box;
    // The blank's extent: every cut and crease lies inside (0,0)-(size).
    QSizeF size;
    std::vector<QLineF> cuts;     // the cutting knife: outline, slots, glue flap
    std::vector<QLineF> creases;  // the creasing rule between panels and flaps
    std::vector<QLineF> marks;    // the direction mark: an arrow along the blank's length
    // The dimension lines with their open arrowheads and the extension lines
    // leading to them, outside the blank (a box only).
    std::vector<QLineF> dimensions;
    std::vector<BlankText> texts; // the dimensions, as the picture writes them
};

// Height of the dimension texts, mm.
constexpr double kBlankTextHeight = 6;

// The box blank of a box L x B x H of board W thick with a glue flap c wide.
// The four panels (width B, length L, width B, length L) run to the right, the
// glue flap at the right end; the top and bottom flaps are (B + W)/2 high, the
// panel band H + W. Its extent is 2L + 2B + 4W + c by B + H + 2W.
//
// nullopt for values that make no blank: any of L, B, H not positive, W or c
// negative, or any value not finite. A glue flap so wide that its two sloping
// edges would cross ends in a point where they meet.
std::optional<BlankGeometry> boxBlankGeometry(long double L, long double B, long double W, long double H,
                                              long double c);

// The flat sheet L long (x) and B wide (y) with its direction mark and its two
// sides written below and right of it. nullopt unless both are positive and finite.
std::optional<BlankGeometry> sheetGeometry(long double L, long double B);

// The blank a box calculation draws, or nullopt when it draws none: not one
// blank fits across the sheet format (the picture shows message 44 then).
std::optional<BlankGeometry> blankGeometryOf(const BoxBlank& blank);

} // namespace kvorlan
