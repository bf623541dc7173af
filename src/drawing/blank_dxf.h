// The blank as a DXF drawing for the die maker and the sample-cutting table:
// AutoCAD R12 ASCII, the variant every CAD program reads.
//
// One drawing unit is one millimetre, at 1:1. R12 has no header variable for
// the units ($INSUNITS and $MEASUREMENT came with later versions and an R12
// reader may refuse them), so the file says so in a comment (group 999) at its
// head; CAD programs opening it take the numbers as they stand.
//
// Three layers: "CUT" (continuous, the knife: outline, slots, glue flap),
// "CREASE" (dashed, the creasing rule) and "ANNOTATION" (the direction mark and
// the dimension lines as lines, the dimensions' values as TEXT). The blank lies in the positive quadrant,
// y upward: its bottom-left corner at (0, 0), its top edge at y = its width.
// Plain ASCII with CR LF line ends.
#pragma once

#include "drawing/blank_geometry.h"

#include <QByteArray>
#include <QString>

namespace kvorlan {

// The DXF file's bytes.
QByteArray blankDxf(const BlankGeometry& geometry);

// Writes the DXF file atomically (an old file stays whole on failure).
bool saveBlankDxf(const QString& fileName, const BlankGeometry& geometry, QString* error);

// The main window's "DXF" button: a save dialog offering "Развертка.dxf", then
// the file, not opened afterwards. A failed write shows its reason. Returns
// whether the file was written (false when the dialog was cancelled too).
bool exportBlankDxf(const BlankGeometry& geometry);

} // namespace kvorlan
