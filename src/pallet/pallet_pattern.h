// How packs of flattened boxes are laid on a pallet: the two-block layer
// pattern, the choice of the pallet's orientation, the reduction of the
// overhangs, and the packs-per-pallet figure the packing window takes over.
//
// Units: every length is in millimetres. Counts are 64-bit: the row count and
// the packs per layer are never cut to 8 or 16 bits, so no input wraps around.
#pragma once

#include "pallet/best_layer.h"

#include <cstdint>
#include <vector>

namespace kvorlan {

// Height of the pallet itself, in millimetres.
inline constexpr double PalletHeight = 150;

// The largest layer side or height the search accepts, in millimetres (a
// kilometre: far beyond any pallet, small enough that every count fits).
inline constexpr double MaxPalletDimension = 1000000;

// The palletizer's inputs.
struct PalletLoadInputs {
    double packLength = 0; // a, along the layer's first axis when lying lengthwise
    double packWidth = 0; // b
    double packHeight = 0; // h, the height of one layer
    double palletLength = 1200; // along the first axis
    double palletWidth = 800; // along the second axis
    double maxHeight = 2000; // of the loaded pallet
    bool includePallet = false; // maxHeight includes the 150 mm pallet
    std::int32_t overhangLengthMax = 0; // added once to palletLength
    std::int32_t overhangWidthMax = 0; // added once to palletWidth
};

// The result of one search over a layer area.
struct TwoBlockPattern {
    std::int64_t lengthwiseRows = 0; // c: rows of packs lying lengthwise (block A)
    std::int64_t packsPerLayer = 0;
    std::int64_t totalPacks = 0; // packsPerLayer times the layers (may be 0 or negative)
};

struct PalletPlan {
    bool exchanged = false; // length and width of the pallet (and their limits) were swapped
    double palletLength = 0; // after a possible exchange
    double palletWidth = 0;
    std::int32_t overhangLength = 0; // the overhangs actually used, whole mm
    std::int32_t overhangWidth = 0;
    double effectiveLength = 0; // palletLength + overhangLength: the layer's first axis
    double effectiveWidth = 0; // palletWidth + overhangWidth: its second axis
    double availableHeight = 0; // maxHeight, less 150 with includePallet (may be negative)
    std::int64_t lengthwiseRows = 0;
    std::int64_t packsPerLayer = 0;
    std::int64_t totalPacks = 0;
    // The better layer in use, in the layer's axes; empty: the two-block
    // pattern with lengthwiseRows.
    std::vector<PlacedPack> layerPacks;
};

// Packs on one pallet from the last calculation, 0 at program start; read by
// the packing window. Widened to 64 bits together with the counts above.
inline std::int64_t PacksPerPallet = 0;

// Packs in one layer of area X x Y with c lengthwise rows of a x b packs.
std::int64_t TwoBlockLayerCount(std::int64_t c, double X, double Y, double a, double b);

// The best layer over c = 0 .. trunc(Y/b) (ties to the larger c) and the total
// for the available height H and pack height h (0 when h <= 0). Fast when a and
// b are whole millimetres: at most a/gcd(a, b) row counts are examined.
TwoBlockPattern FindTwoBlockPattern(double X, double Y, double H, double a, double b, double h);

// The whole calculation: both orientations, the exchange, the two overhang
// reductions and the final pattern. Writes PacksPerPallet twice (the first
// orientation's total, then the final total).
// Throws a Failure, before writing anything, when the pack's length, width or
// height is not above 0, the pack's length or width is not a whole number, a
// pallet side or overhang limit is negative, or a layer side (pallet side plus
// its limit) or the maximum height exceeds MaxPalletDimension in magnitude.
// Bounded for every accepted input: a few dozen searches.
PalletPlan PlanPalletLoad(const PalletLoadInputs& inputs);

} // namespace kvorlan
