#include "pallet/pallet_calculation.h"

#include "core/number_rules.h"
#include "platform/failure.h"
#include "settings/message_table.h"

#include <cmath>

namespace kvorlan {

QStringList PalletCalculation::schemeLines() const
{
    QStringList lines;
    for (const auto* line : { &label10, &label11, &label12, &label19, &bestLine })
        if (line->has_value())
            lines.append(**line);
    return lines;
}

QString unitWordOf(const QString& caption)
{
    const qsizetype comma = caption.lastIndexOf(u',');
    const QString unit = comma >= 0 ? caption.mid(comma + 1).trimmed() : QString();
    // One word: a comma inside the caption's own text is no unit.
    if (unit.isEmpty() || unit.contains(u' '))
        return QStringLiteral("мм");
    return unit;
}

QStringList palletResultLines(const PalletPlan& plan, const QString& unit)
{
    const std::int64_t layers = plan.packsPerLayer != 0 ? plan.totalPacks / plan.packsPerLayer : 0;
    return {
        msg(51) + u' ' + QString::number(plan.totalPacks) + u' ' + msg(52),
        QString::number(layers) + u' ' + msg(53) + u' ' + QString::number(plan.packsPerLayer) + u' ' + msg(52),
        msg(54) + QStringLiteral(": ") + QString::number(plan.overhangLength) + u' ' + unit + QStringLiteral("  ")
            + msg(55) + u' ' + QString::number(plan.overhangWidth) + u' ' + unit + u' ' + msg(56),
    };
}

void takeBestLayer(PalletPlan& plan, const BestLayer& layer, double h)
{
    if (layer.count > plan.packsPerLayer && !layer.packs.empty()) {
        // Whole layers in the available height, as the two-block total counts
        // them (a height below one layer gives 0 or a negative count).
        const double layers = h > 0 ? std::trunc(plan.availableHeight / h) : 0;
        plan.packsPerLayer = layer.count;
        plan.totalPacks = std::int64_t(layers) * layer.count;
        plan.layerPacks = layer.packs;
        PacksPerPallet = plan.totalPacks;
    }
}

BestLayer applyBestLayer(PalletPlan& plan, std::int64_t a, std::int64_t b, double h, const BestLayerLimits& limits)
{
    BestLayer layer = FindBestLayer(plan.effectiveLength, plan.effectiveWidth, a, b, limits);
    takeBestLayer(plan, layer, h);
    return layer;
}

namespace {

// "1 пачка", "2 пачки", "5 пачек", "21 пачка".
QString packsWord(std::int64_t n)
{
    const std::int64_t tens = n % 100, ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return msg(MsgPacksMany).arg(n);
    if (ones == 1)
        return msg(MsgPacksOne).arg(n);
    if (ones >= 2 && ones <= 4)
        return msg(MsgPacksFew).arg(n);
    return msg(MsgPacksMany).arg(n);
}

} // namespace

QString bestLayerLine(const BestLayer& layer)
{
    // However the search ended (its whole work, its budget, the clock), what
    // the user needs is the layer and how many packs more might still fit.
    if (layer.provenOptimal || layer.gap() <= 0)
        return msg(MsgBestLayerProven).arg(packsWord(layer.count));
    return msg(MsgBestLayerMaybeMore).arg(packsWord(layer.count)).arg(layer.gap());
}

void setResultLines(PalletCalculation& calculation, const QString& packsText, const QString& lengthUnit)
{
    const QStringList lines = palletResultLines(*calculation.plan, lengthUnit);
    calculation.label10 = lines.at(0);
    calculation.label11 = lines.at(1);
    calculation.label12 = lines.at(2);
    if (!packsText.isEmpty())
        calculation.label19 = palletCountLine(calculation.plan->totalPacks, packsText);
}

QString palletCountLine(std::int64_t totalPacks, const QString& packsText)
{
    const std::int64_t packs = readWholeNumber(packsText);
    QString count = QStringLiteral("—");
    if (totalPacks > 0) {
        std::int64_t pallets = packs / totalPacks;
        if (packs % totalPacks != 0 && packs > 0)
            ++pallets;
        count = QString::number(pallets);
    }
    return msg(57) + QStringLiteral(": ") + count;
}

PalletCalculation calculatePallet(const PalletFieldTexts& f, const BestLayerLimits& limits)
{
    PalletCalculation out;
    try {
        if (f.packLength.isEmpty() || f.packWidth.isEmpty() || f.packHeight.isEmpty())
            return out;
        const std::int32_t a = readWholeNumber(f.packLength);
        const std::int32_t b = readWholeNumber(f.packWidth);
        const std::int32_t h = readWholeNumber(f.packHeight);
        // Tested side by side: a 32-bit product of the three could wrap to 0.
        if (a == 0 || b == 0 || h == 0)
            return out;
        out.started = true;

        PalletLoadInputs& in = out.inputs;
        in.overhangLengthMax = readWholeNumber(f.overhangLengthMax);
        in.overhangWidthMax = readWholeNumber(f.overhangWidthMax);
        in.palletLength = double(ParseNumber(f.palletLength));
        in.palletWidth = double(ParseNumber(f.palletWidth));
        in.maxHeight = double(ParseNumber(f.maxHeight));
        in.packLength = a;
        in.packWidth = b;
        in.packHeight = h;
        in.includePallet = f.includePallet;
        out.plan = PlanPalletLoad(in);
        if (f.bestPattern) {
            out.bestLayer = applyBestLayer(*out.plan, a, b, h, limits);
            out.bestLine = bestLayerLine(*out.bestLayer);
        }
        setResultLines(out, f.packs, f.lengthUnit);
    } catch (const Failure& failure) {
        out.message = failure.message();
    }
    return out;
}

} // namespace kvorlan
