// A better layer than the two-block pattern: the recursive five-block search.
//
// Every sub-rectangle whose sides are combinations r*a + s*b of the pack's
// sides is solved once: as a single homogeneous block, split by a straight
// cut into two smaller ones, or split into five blocks around a centre block
// (the pinwheel that no straight cut divides). A sub-rectangle stops as soon
// as it holds as many packs as its upper bound allows. The two-block pattern
// is the floor: the result never holds fewer packs.
//
// Units: whole millimetres; packs turn only a quarter turn, all the same way up.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace kvorlan {

// One pack of a layer: its corner nearest the origin and its sides.
struct PlacedPack {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t length = 0; // along x
    std::int64_t width = 0; // along y
};

struct BestLayer {
    std::vector<PlacedPack> packs; // empty when count > MaxBestLayerPacks
    std::int64_t count = 0; // packs in the layer
    std::int64_t twoBlockCount = 0; // what the two-block pattern holds
    std::int64_t upperBound = 0; // no layer holds more
    bool provenOptimal = false; // count == upperBound
    bool timedOut = false; // the time cap stopped the search
    bool searched = false; // the five-block search ran (false: too many packs)
};

// Above this many packs in a layer, only the counts are worked out.
inline constexpr std::int64_t MaxBestLayerPacks = 3000;

// The default time cap of one search.
inline constexpr std::chrono::milliseconds BestLayerTimeCap { 200 };

// The upper bound for a pack a x b in X x Y: the sides reduced to the largest
// combination of pack sides that fits, the area less the least waste that a
// packing with bars of 1 x a or of 1 x b must leave, over the pack's area.
std::int64_t LayerUpperBound(std::int64_t X, std::int64_t Y, std::int64_t a, std::int64_t b);

// The least area that bars 1 x n (laid either way) leave uncovered in p x q,
// by the colouring argument: min(r*s, (n-r)*(n-s)) with r = p mod n, s = q mod n.
std::int64_t BarWaste(std::int64_t p, std::int64_t q, std::int64_t n);

// The two-block pattern's layer as placed packs (c lengthwise rows at the
// bottom with their end strip, crosswise rows above). X and Y are truncated
// to whole millimetres. At most MaxBestLayerPacks packs are listed.
std::vector<PlacedPack> TwoBlockLayerPacks(double X, double Y, std::int64_t a, std::int64_t b, std::int64_t c);

// The best layer found for X x Y (truncated to whole millimetres) and packs
// a x b (whole, positive). The cap bounds the search; when it is reached, the
// best layer found so far is returned with timedOut set. Never throws.
BestLayer FindBestLayer(
    double X, double Y, std::int64_t a, std::int64_t b, std::chrono::steady_clock::duration cap = BestLayerTimeCap);

} // namespace kvorlan
