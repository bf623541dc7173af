// The palletizer's inputs from their numbers, for the tests and benchmarks
// of the pattern search.
#pragma once

#include "pallet/pallet_pattern.h"

#include <cstdint>

namespace kvorlan::test {

// Packs of a × b × h mm on an L × W mm pallet, loaded up to maxHeight mm (the
// pallet's own height counted in it when includePallet), overhanging the
// pallet by at most n mm along its length and m mm across.
inline PalletLoadInputs palletLoad(double a, double b, double h, double L, double W, double maxHeight,
    bool includePallet, std::int32_t n, std::int32_t m)
{
    PalletLoadInputs in;
    in.packLength = a;
    in.packWidth = b;
    in.packHeight = h;
    in.palletLength = L;
    in.palletWidth = W;
    in.maxHeight = maxHeight;
    in.includePallet = includePallet;
    in.overhangLengthMax = n;
    in.overhangWidthMax = m;
    return in;
}

} // namespace kvorlan::test
