// The blank in the main window's picture: the die-cut box blank with its creases,
// slots, sloped glue flap and dimensions (my_paint), and the flat sheet with its
// two sides (my_zag). Lengths are millimetres; the picture is in pixels, origin at
// its top-left corner, y downward; a blank that fits is drawn one pixel per mm,
// a larger one is scaled down to fit.
#pragma once

#include "drawing/canvas.h"

#include <QSize>
#include <QString>
#include <cstdint>

namespace kvorlan {

// What my_paint did, and what it asks of the main window besides drawing.
struct BlankDrawing {
    enum Outcome {
        Drawn,
        // Not one blank fits across the sheet format: message 44 was shown and
        // nothing was drawn.
        NoBlankFits,
        // The picture leaves no room inside its 60-pixel margins (120 pixels or
        // less wide or high): the picture was cleared white and nothing else drawn.
        PictureTooSmall,
    };
    Outcome outcome = Drawn;
    // The main window is to be set to its normal state (restored from maximized
    // or minimized). Set on every drawing; the window applies it.
    bool restoreWindow = false;
    // Pixels per millimetre after both fits (1 for a blank that fits as it is).
    long double scale = 0;
};

// Rounds a length to the nearest half millimetre: a fraction of 0.75 or more
// goes up, more than 0.25 becomes .5, the rest goes down (toward zero).
long double roundToHalf(long double x);

// A dimension value as the box blank shows it: a half-millimetre value with one
// decimal, values of 1000 and more rounded to a whole millimetre ("152.5",
// "1052.0", "1235.0" for 1234.5). From 10000 on every whole digit is kept
// ("12346.0"), so long blanks stay readable.
QString dimensionText(long double halfMillimetres);

// A straight line from (xa, ya) to (xb, yb) with an open arrowhead at each end
// pointing outward (10 units long, 2 units to each side), in the canvas's pen.
// kind 0: vertical (xa == xb, ya < yb); kind 1: horizontal (ya == yb, xa < xb);
// any other kind draws nothing.
void drawDimensionLine(Canvas& canvas, std::uint8_t kind, int xa, int ya, int xb, int yb);

// The box blank of a box L x B x H (board W thick, glue flap c wide) cut from a
// sheet format f wide, on a picture of the given size. The four panels (width,
// length, width, length) run to the right from (60, 60) with the glue flap at
// the right end; the top and bottom flaps are (B + W)/2 high, the panel band
// H + W. variant 1 adds every dimension line and text; other variants draw the
// blank alone.
//
// The caller passes L, B, H >= 1, W, c >= 0 and B + H + 2W < f, with the
// canvas's brush white and pen black. Any other values draw nothing wrong: a
// blank height that is not positive counts as one that does not fit. Shows
// message 44 through the platform when no blank fits across the format (the
// format is taken at its full size, above 65535 mm too). Texts show the
// unscaled millimetres; the glue flap text is c itself as a whole number.
BlankDrawing my_paint(Canvas& canvas, QSize picture, long double L, long double B, long double W, long double H,
                      long double c, long double f, std::uint8_t variant);

// The flat sheet L x B (mm): a rectangle from (50, 50), scaled so its length
// fits the picture's width (its height is not fitted and may run past the
// bottom), the direction mark, and the two sides in the general number form
// below and right of it. Clears the picture white first. A picture of 100
// pixels or less in width leaves the picture white; returns false then.
bool my_zag(Canvas& canvas, QSize picture, long double L, long double B);

} // namespace kvorlan
