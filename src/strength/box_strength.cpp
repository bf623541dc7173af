#include "strength/box_strength.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "costing/price_list.h"
#include "platform/failure.h"
#include "settings/line_file.h"
#include "settings/message_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvorlan {
namespace {

struct Row {
    double upTo;
    double share;
};

// Time under load (days) and relative humidity (%), each row holding up to its limit.
constexpr Row kStorageTime[] = { { 10, 0.63 }, { 30, 0.60 }, { 90, 0.55 }, { 180, 0.50 } };
constexpr Row kHumidity[] = { { 50, 1.00 }, { 60, 0.90 }, { 70, 0.80 }, { 80, 0.68 }, { 90, 0.48 }, { 100, 0.15 } };
constexpr double kInterlockedShare = 0.50;
constexpr double kOverhangShare = 0.70;

template <size_t N> double rowShare(const Row (&rows)[N], double value)
{
    for (const Row& row : rows)
        if (value <= row.upTo)
            return row.share;
    return rows[N - 1].share;
}

Failure notInteger(const QString& text)
{
    return conversionFailure(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// A whole number above zero, else the conversion message for the text.
std::int32_t positiveWhole(const QString& text)
{
    const std::int32_t v = readWholeNumber(text);
    if (v <= 0)
        throw notInteger(text);
    return v;
}

// A decimal number, ',' or '.' as its point, else nullopt.
std::optional<long double> decimalWithComma(QString text)
{
    text.replace(u',', u'.');
    try {
        return ParseNumber(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// A decimal number above zero and not above limit (nor beyond a double's
// range), ',' or '.' as its point, else the conversion message for the text
// with its spaces removed.
double positiveDecimal(const QString& text, double limit = std::numeric_limits<double>::max())
{
    const auto v = decimalWithComma(text);
    if (!v || !(*v > 0) || *v > limit || !std::isfinite(double(*v))) {
        QString shown = text;
        shown.remove(u' ');
        throw conversionFailure(QStringLiteral("'%1' is not a valid floating point value").arg(shown));
    }
    return double(*v);
}

std::optional<int> cheapestPriced(const std::array<GradeStrength, EctTable::Grades>& grades)
{
    std::optional<int> cheapest;
    for (int g = 0; g < EctTable::Grades; ++g) {
        const GradeStrength& grade = grades[size_t(g)];
        if (grade.holds && grade.price.state == GradePrice::State::Priced
            && (!cheapest || grade.price.value < grades[size_t(*cheapest)].price.value))
            cheapest = g;
    }
    return cheapest;
}

constexpr BoardThickness kThickness[] = { { 3.0, 2.5, 3.5 }, { 4.0, 3.5, 4.8 } };

} // namespace

double mckeeBoxCompression(double ectKnPerM, double thicknessMm, double perimeterMm)
{
    return kMcKeeConstant * ectKnPerM * std::sqrt(thicknessMm * perimeterMm);
}

double storageTimeFactor(double days) { return rowShare(kStorageTime, days); }
double humidityFactor(double percent) { return rowShare(kHumidity, percent); }
double stackingFactor(int stacking) { return stacking == 1 ? kInterlockedShare : 1.0; }
double palletFactor(int pallet) { return pallet == 1 ? kOverhangShare : 1.0; }

std::optional<BoardThickness> boardThickness(int profile)
{
    if (profile < 0 || profile >= int(std::size(kThickness)))
        return std::nullopt;
    return kThickness[profile];
}

QString typicalThicknessText(int profile)
{
    const auto t = boardThickness(profile);
    return t ? formatGeneral(t->typical) : QString();
}

QString squatCautionText() { return msg(MsgStrengthCautionSquat); }
QString tallCautionText() { return msg(MsgStrengthCautionTall); }
QString longStorageCautionText() { return msg(MsgStrengthCautionStorage); }

QString thicknessCautionText(double thickness, int profile)
{
    const auto t = boardThickness(profile);
    if (!t)
        return QString();
    return msg(MsgStrengthCautionThickness)
        .arg(formatGeneral(thickness), profileItems().value(profile), formatGeneral(t->low), formatGeneral(t->high));
}

QString cautionText(const StrengthResult& r)
{
    QStringList parts;
    if (r.cautions.thickness)
        parts.append(thicknessCautionText(r.thickness, r.profile));
    if (r.cautions.squat)
        parts.append(squatCautionText());
    if (r.cautions.tall)
        parts.append(tallCautionText());
    if (r.cautions.longStorage)
        parts.append(longStorageCautionText());
    return parts.join(QStringLiteral("; "));
}

GradePrice gradePriceIn(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        qsizetype start = 0;
        while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
            ++start;
        if (!QStringView(line).mid(start).startsWith(key))
            continue;
        const qsizetype after = start + key.size();
        if (after >= line.size() || (line[after] != u' ' && line[after] != u'\t'))
            continue;
        GradePrice price;
        price.text = line.mid(after).trimmed();
        const auto value = decimalWithComma(price.text);
        if (value && *value > 0 && std::isfinite(double(*value))) {
            price.state = GradePrice::State::Priced;
            price.value = double(*value);
        } else {
            price.state = GradePrice::State::Unreadable;
        }
        return price;
    }
    return {};
}

QList<int> StrengthResult::unpricedHolding() const
{
    QList<int> out;
    for (int g = 0; g < EctTable::Grades; ++g)
        if (grades[size_t(g)].holds && grades[size_t(g)].price.state == GradePrice::State::Missing)
            out.append(g);
    return out;
}

QList<int> StrengthResult::unreadableHolding() const
{
    QList<int> out;
    for (int g = 0; g < EctTable::Grades; ++g)
        if (grades[size_t(g)].holds && grades[size_t(g)].price.state == GradePrice::State::Unreadable)
            out.append(g);
    return out;
}

std::optional<QStringList> priceListOfCurrentDirectory() { return readLineFile(priceListPath()); }

StrengthResult checkStrength(
    const CostInputs& box, const StrengthInputs& load, const EctTable& table, const PriceListSource& prices)
{
    StrengthResult r;
    try {
        const std::int32_t length = positiveWhole(box.length);
        const std::int32_t width = positiveWhole(box.width);
        const std::int32_t height = box.heightShown && !box.height.isEmpty() ? readWholeNumber(box.height) : 0;
        if (height <= 0) {
            r.message = msg(MsgStrengthNeedsHeight);
            return r;
        }
        const auto ect = table.at(box.profile, box.grade);
        if (!ect) {
            r.message = msg(MsgStrengthNoBoard);
            return r;
        }
        const double mass = positiveDecimal(load.boxmass);
        std::int64_t boxes = 0;
        if (load.stackby == 1) {
            const std::int32_t stackHeight = positiveWhole(load.stackheight);
            boxes = stackHeight / height;
            if (boxes < 1) {
                r.message = msg(MsgStrengthStackBelowBox).arg(QString::number(stackHeight), QString::number(height));
                return r;
            }
        } else {
            boxes = positiveWhole(load.stack);
        }
        const double days = positiveDecimal(load.storagedays);
        const double humidity = positiveDecimal(load.humidity, 100.0);
        if (load.stacking != 0 && load.stacking != 1) {
            r.message = msg(MsgStrengthNoStacking);
            return r;
        }
        if (load.pallet != 0 && load.pallet != 1) {
            r.message = msg(MsgStrengthNoPallet);
            return r;
        }
        // Above this no corrugated board exists: a typing error (µm for mm).
        constexpr double kMaxThickness = 100.0;
        const double thickness = positiveDecimal(load.thickness, kMaxThickness);

        // Millimetres throughout; the sums of two 32-bit numbers are carried in 64 bits.
        r.profile = box.profile;
        r.thickness = thickness;
        r.perimeter = 2.0 * (double(length) + double(width));
        r.ect = *ect;
        r.boxesInStack = int(std::min<std::int64_t>(boxes, std::numeric_limits<int>::max()));
        r.load = double(boxes - 1) * mass * kStandardGravity;
        r.keptShare = storageTimeFactor(days) * humidityFactor(humidity) * stackingFactor(load.stacking)
            * palletFactor(load.pallet);
        r.required = r.load / r.keptShare;
        r.predicted = mckeeBoxCompression(r.ect, r.thickness, r.perimeter);
        r.holds = r.predicted >= r.required;
        if (r.required > 0)
            r.margin = r.predicted / r.required;
        if (r.load > 0)
            r.loadRatio = r.predicted / r.load;

        std::optional<QStringList> priceLines;
        if (prices) {
            try {
                priceLines = prices();
            } catch (const Failure& failure) {
                r.priceListMessage = failure.message();
            }
        }
        const QString profileText = profileItems()[box.profile];
        for (int g = 0; g < EctTable::Grades; ++g) {
            GradeStrength& grade = r.grades[size_t(g)];
            grade.ect = *table.at(box.profile, g);
            grade.predicted = mckeeBoxCompression(grade.ect, r.thickness, r.perimeter);
            grade.holds = grade.predicted >= r.required;
            if (priceLines)
                grade.price = gradePriceIn(*priceLines, profileText + u' ' + gradeItems()[g]);
        }
        r.cheapestGrade = cheapestPriced(r.grades);

        r.cautions.squat = 7.0 * height < r.perimeter;
        r.cautions.tall = double(height) > 2.0 * double(std::min(length, width));
        r.cautions.longStorage = days > kStorageTime[std::size(kStorageTime) - 1].upTo;
        if (const auto usual = boardThickness(box.profile))
            r.cautions.thickness = thickness < usual->low || thickness > usual->high;
    } catch (const Failure& failure) {
        r = StrengthResult();
        r.message = failure.message();
    }
    return r;
}

} // namespace kvorlan
