#include "pallet/pallet_pattern.h"

#include "platform/failure.h"
#include "settings/message_table.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace kvorlan {
namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

// Truncation toward zero of a real count; saturating, so that no input can
// make the conversion undefined.
std::int64_t truncCount(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return kMaxCount;
    if (v <= -9.2e18)
        return -kMaxCount;
    return std::int64_t(std::trunc(v));
}

std::int64_t mulSat(std::int64_t x, std::int64_t y)
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(x, y, &r))
        return ((x < 0) != (y < 0)) ? -kMaxCount : kMaxCount;
    return r;
}

std::int64_t addSat(std::int64_t x, std::int64_t y)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(x, y, &r))
        return x < 0 ? -kMaxCount : kMaxCount;
    return r;
}

bool isWholeIn(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi && std::floor(v) == v; }

Failure refusal(const QString& message) { return Failure(QStringLiteral("ERangeError"), message); }

void checkInputs(const PalletLoadInputs& in)
{
    const double values[]
        = { in.packLength, in.packWidth, in.packHeight, in.palletLength, in.palletWidth, in.maxHeight };
    for (double v : values)
        if (!std::isfinite(v))
            throw refusal(msg(MsgPalletTooLarge).arg(MaxPalletDimension, 0, 'f', 0));
    if (!(in.packLength > 0 && in.packWidth > 0 && in.packHeight > 0))
        throw refusal(msg(MsgPackNotPositive));
    if (in.palletLength < 0 || in.palletWidth < 0 || in.overhangLengthMax < 0 || in.overhangWidthMax < 0)
        throw refusal(msg(MsgPalletNegative));
    if (in.palletLength + in.overhangLengthMax > MaxPalletDimension
        || in.palletWidth + in.overhangWidthMax > MaxPalletDimension || std::fabs(in.maxHeight) > MaxPalletDimension)
        throw refusal(msg(MsgPalletTooLarge).arg(MaxPalletDimension, 0, 'f', 0));
    // Whole millimetres keep the search short (see FindTwoBlockPattern); the
    // window reads the pack's sides as whole numbers anyway.
    if (std::floor(in.packLength) != in.packLength || std::floor(in.packWidth) != in.packWidth)
        throw refusal(msg(MsgPackNotWhole));
}

} // namespace

namespace {

// TwoBlockLayerCount with what does not depend on c worked out once.
struct LayerCounter {
    LayerCounter(double X, double Y, double a, double b)
        : Y(Y)
        , a(a)
        , b(b)
        , along(truncCount(X / a))
        , stripPerRow(truncCount((X - double(along) * a) / b))
        , crosswisePerRow(truncCount(X / b))
        , strip(std::min(a, b) <= Y)
        , blockA(Y >= b)
        , blockB(Y >= a)
    {
    }

    std::int64_t operator()(std::int64_t c) const
    {
        std::int64_t sum = 0;
        if (strip)
            sum = addSat(sum, mulSat(truncCount(double(c) * b / a), stripPerRow));
        if (blockA)
            sum = addSat(sum, mulSat(c, along));
        if (blockB)
            sum = addSat(sum, mulSat(truncCount((Y - double(c) * b) / a), crosswisePerRow));
        return sum;
    }

    double Y, a, b;
    std::int64_t along; // lengthwise packs in a row of block A
    std::int64_t stripPerRow; // crosswise packs in a row of its end strip
    std::int64_t crosswisePerRow; // packs in a row of block B
    bool strip, blockA, blockB;
};

} // namespace

std::int64_t TwoBlockLayerCount(std::int64_t c, double X, double Y, double a, double b)
{
    return LayerCounter(X, Y, a, b)(c);
}

TwoBlockPattern FindTwoBlockPattern(double X, double Y, double H, double a, double b, double h)
{
    std::int64_t best = 0;
    std::int64_t bestC = 0;
    const LayerCounter count(X, Y, a, b);
    const auto consider = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t c = first; c <= last; ++c) {
            const std::int64_t v = count(c);
            if (v >= best) {
                best = v;
                bestC = c;
            }
        }
    };

    const std::int64_t lastC = (b > 0 || b < 0) ? truncCount(Y / b) : -1;
    const bool whole = isWholeIn(a, 1, 2147483647) && isWholeIn(b, 1, 2147483647) && std::isfinite(Y)
        && std::floor(Y) == Y && std::isfinite(X);
    // With whole sides, c -> c + P (P = a / gcd(a, b)) moves exactly b/gcd packs'
    // worth of width from block B to block A's strip, so the count changes by
    // the same amount D for every c. The largest best c then lies in the last
    // period when D >= 0 and in the first one otherwise.
    const std::int64_t period = whole ? std::int64_t(a) / std::gcd(std::int64_t(a), std::int64_t(b)) : 0;
    if (!whole || lastC < 2 * period) {
        consider(0, lastC);
    } else {
        const std::int64_t D = count(period) - count(0);
        if (D >= 0)
            consider(lastC - period + 1, lastC);
        else
            consider(0, period - 1);
    }

    TwoBlockPattern pattern;
    pattern.lengthwiseRows = bestC;
    pattern.packsPerLayer = best;
    pattern.totalPacks = h > 0 ? mulSat(best, truncCount(H / h)) : 0;
    return pattern;
}

namespace {

// The overhang scan: from the limit down, the first overhang whose total
// differs from the reference ends it, and the one above it is used. For
// positive packs and non-negative layer sides the layer count never falls as
// a side grows, so the totals that equal the reference form one run at the
// top of the range and the first difference is found by bisection.
template <typename TotalAt> std::int32_t reduceOverhang(std::int32_t limit, std::int64_t reference, TotalAt totalAt)
{
    std::int32_t lo = 0;
    std::int32_t hi = limit; // totalAt(limit) == reference
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (totalAt(mid) == reference)
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

} // namespace

PalletPlan PlanPalletLoad(const PalletLoadInputs& in)
{
    checkInputs(in);
    const double a = in.packLength, b = in.packWidth, h = in.packHeight;
    const double H = in.includePallet ? in.maxHeight - PalletHeight : in.maxHeight;
    double L = in.palletLength, W = in.palletWidth;
    std::int32_t n = in.overhangLengthMax, m = in.overhangWidthMax;

    const std::int64_t total1 = FindTwoBlockPattern(L + n, W + m, H, a, b, h).totalPacks;
    PacksPerPallet = total1;
    const std::int64_t total2 = FindTwoBlockPattern(W + m, L + n, H, a, b, h).totalPacks;

    PalletPlan plan;
    std::int64_t reference = total1;
    if (total2 > total1) {
        plan.exchanged = true;
        std::swap(L, W);
        std::swap(n, m);
        reference = total2;
    }
    if (n > 0)
        n = reduceOverhang(
            n, reference, [&](std::int32_t k) { return FindTwoBlockPattern(L + k, W + m, H, a, b, h).totalPacks; });
    if (m > 0)
        m = reduceOverhang(
            m, reference, [&](std::int32_t k) { return FindTwoBlockPattern(L + n, W + k, H, a, b, h).totalPacks; });

    const TwoBlockPattern chosen = FindTwoBlockPattern(L + n, W + m, H, a, b, h);
    PacksPerPallet = chosen.totalPacks;
    plan.palletLength = L;
    plan.palletWidth = W;
    plan.overhangLength = n;
    plan.overhangWidth = m;
    plan.effectiveLength = L + n;
    plan.effectiveWidth = W + m;
    plan.availableHeight = H;
    plan.lengthwiseRows = chosen.lengthwiseRows;
    plan.packsPerLayer = chosen.packsPerLayer;
    plan.totalPacks = chosen.totalPacks;
    return plan;
}

} // namespace kvorlan
