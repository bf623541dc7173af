#include "costing/cost_calculation.h"

#include "costing/board_choices.h"
#include "core/number_rules.h"
#include "platform/failure.h"
#include "settings/message_table.h"

#include <cstdint>

namespace kvorlan {

const std::array<ResultField, 15>& resultFields()
{
    static const std::array<ResultField, 15> fields = {{
        {"trimMm", &CostResults::trimMm},
        {"wasteM2", &CostResults::wasteM2},
        {"blankAreaNet", &CostResults::blankAreaNet},
        {"blankAreaGross", &CostResults::blankAreaGross},
        {"blanksPerSheet", &CostResults::blanksPerSheet},
        {"boardPerOrderM2", &CostResults::boardPerOrderM2},
        {"boardPerOrderKg", &CostResults::boardPerOrderKg},
        {"dieRuns", &CostResults::dieRuns},
        {"deliveryPerBox", &CostResults::deliveryPerBox},
        {"packingPerBox", &CostResults::packingPerBox},
        {"printingPerBox", &CostResults::printingPerBox},
        {"boardCostNet", &CostResults::boardCostNet},
        {"boardCostGross", &CostResults::boardCostGross},
        {"boxTotal", &CostResults::boxTotal},
        {"orderTotal", &CostResults::orderTotal},
    }};
    return fields;
}

const std::array<const char*, CostResults::WarningCount>& warningNames()
{
    static const std::array<const char*, CostResults::WarningCount> names = {
        "blankWidth", "flapDistance", "blankLength", "boxLength", "boxWidth"};
    return names;
}

void CostHooks::switchToSheet(CostInputs& inputs) { applyKindToInputs(inputs, ProductKind::Sheet); }

long double fluteFactor(int profile) { return profile == 1 ? 1.38L + 0.1L : 1.38L; }

long double boardWeight(int profile, int layers)
{
    const long double k = fluteFactor(profile);
    switch (layers) {
    case 0: return k * 80 + 80 + 80;
    case 1: return k * 125 + 110 + 120;
    case 2: return k * 125 + 125 + 125;
    case 3: return k * 140 + 125 + 140;
    default: return 0;
    }
}

namespace {

// The money reads of the per-item results, in the order the formulas need them.
struct PerItem {
    long double delivery = 0, packing = 0, prnform = 0, prn = 0, prnsqr = 0;
};

void requireOrder(std::int64_t order)
{
    if (order == 0)
        throw Failure(QStringLiteral("EZeroDivide"), msg(MsgDivisionByZero));
}

class Calculation {
public:
    Calculation(CostInputs& in, CostHooks& hooks, CostResults& out) : in_(in), hooks_(hooks), out_(out) {}

    void run()
    {
        // 1. Order check.
        if (in_.order.isEmpty() || in_.order == u"0") {
            out_.message = msg(45);
            out_.focusOrder = true;
            return;
        }
        // 3. A box without a height is a sheet.
        if (in_.kind() != ProductKind::Roll && (in_.height.isEmpty() || in_.height == u"0"))
            hooks_.switchToSheet(in_);
        out_.type = in_.type;

        if (in_.kind() == ProductKind::Roll) {
            runRoll();
            return;
        }
        // 5. Caption of the total.
        if (in_.kind() == ProductKind::Sheet || in_.kind() == ProductKind::Box)
            out_.totalCaption = msg(39) + u' ' + msg(46) + msg(in_.kind() == ProductKind::Sheet ? 25 : 24) + u':';

        // 6. Dimensions as whole numbers, in this order.
        length_ = readWholeNumber(in_.length);
        width_ = readWholeNumber(in_.width);
        height_ = (in_.heightShown && !in_.height.isEmpty()) ? readWholeNumber(in_.height) : 0;
        gofr_ = readWholeNumber(in_.gofr);
        clapan_ = readWholeNumber(in_.clapan);
        format_ = readWholeNumber(in_.format);
        order_ = readWholeNumber(in_.order);
        weight_ = boardWeight(in_.profile, in_.layers);

        // 7. Die.
        const int p = in_.numitems;
        if (p >= 1) {
            std::int64_t runs = order_ / p;
            if (order_ % p != 0 && order_ > 0)
                ++runs;
            dieRunPerItem_ = ParseNumber(in_.cutout) / p;
            dieCost_ = ParseNumber(in_.stamp);
            out_.dieRuns = QString::number(runs);
            out_.dieRunsShown = true;
        } else {
            dieRunPerItem_ = 0;
            dieCost_ = 0;
            out_.dieRunsShown = false;
            out_.dieRuns = QString();
        }

        // 9. Choose the path.
        if (length_ >= 1 && width_ >= 1 && height_ >= 1 && gofr_ >= 0 && clapan_ >= 0
            && width_ + height_ + 2 * gofr_ < format_) {
            runBox();
        } else if (length_ >= 1 && width_ >= 1 && height_ == 0 && gofr_ >= 0 && format_ >= 1
                   && (format_ > length_ || width_ < format_)) {
            runSheet();
        } else {
            out_.message = msg(48);
        }
    }

private:
    void runRoll()
    {
        out_.boxTotal = FormatResult(double(ParseNumber(in_.price)));
        out_.totalCaption = msg(39) + u' ' + msg(46) + msg(47) + u':';
        const std::int64_t order = readWholeNumber(in_.order);
        const long double price = ParseNumber(in_.price);
        const long double delivery = ParseNumber(in_.delivery);
        out_.orderTotal = FormatResult(double(order * price + delivery));
    }

    void setWarning(CostResults::Warning w, bool shown) { out_.warnings[w] = shown; }

    void hideWarnings()
    {
        for (int w = 0; w < CostResults::WarningCount; ++w)
            out_.warnings[w] = false;
    }

    // The per-item costs common to both paths: delivery, packing, printing.
    void writePerItemCosts()
    {
        m_.delivery = ParseNumber(in_.delivery);
        requireOrder(order_);
        out_.deliveryPerBox = FormatResult(hundredths(m_.delivery * 100 / order_));
        m_.packing = ParseNumber(in_.packing);
        out_.packingPerBox = FormatResult(hundredths(m_.packing * 100 / order_));
        m_.prnform = ParseNumber(in_.prnform);
        m_.prn = ParseNumber(in_.prn);
        m_.prnsqr = ParseNumber(in_.prnsqr);
        out_.printingPerBox = FormatResult(hundredths((m_.prnform / order_ + m_.prnsqr * m_.prn) * 100));
    }

    // The results that follow the blank's gross area and the total per item.
    void writeOrderResults(long double grossBoardCost, long double lengthAlongTrim, std::int64_t trim)
    {
        const long double boxTotal = (grossBoardCost / 1000000 + (m_.delivery + m_.packing + m_.prnform) / order_
                                      + m_.prnsqr * m_.prn + dieRunPerItem_)
                                     * 100;
        out_.boxTotal = FormatResult(hundredths(boxTotal));
        const long double a = ParseNumber(*out_.blankAreaGross);
        out_.boardPerOrderM2 = FormatResult(hundredths(a * 100 * order_));
        out_.boardPerOrderKg = FormatResult(hundredths(a * 100 * order_ * weight_ / 1000));
        out_.trimMm = FormatResult(hundredths(static_cast<long double>(trim) * 100));
        out_.wasteM2 = FormatResult(hundredths(lengthAlongTrim * trim / 10000));
        const long double t = ParseNumber(*out_.boxTotal);
        out_.orderTotal = FormatResult(double(roundHalfEven(t * (static_cast<long double>(order_) * 100)) / 100 + dieCost_));
    }

    void runBox()
    {
        hooks_.drawBox(BoxBlank{static_cast<long double>(length_), static_cast<long double>(width_), static_cast<long double>(gofr_),
                                static_cast<long double>(height_), static_cast<long double>(clapan_), static_cast<long double>(format_)});
        const std::int64_t bw = width_ + height_ + 2 * gofr_;
        const long double bl = 2.0L * length_ + 2.0L * width_ + 3.5L * gofr_ + clapan_;

        if (in_.kind() == ProductKind::Box) {
            setWarning(CostResults::BlankWidth, bw < ReadMinLimit(in_.billetbmin) || bw > ReadMaxLimit(in_.billetbmax));
            const std::int64_t flaps = height_ + 2 * gofr_;
            setWarning(CostResults::FlapDistance,
                       flaps < ReadMinLimit(in_.valvedistmin) || flaps > ReadMaxLimit(in_.valvedistmax));
            setWarning(CostResults::BlankLength, bl > ReadMaxLimit(in_.billetlmax) || bl < ReadMinLimit(in_.billetlmin));
            setWarning(CostResults::BoxLength, length_ < ReadMinLimit(in_.lmin) || length_ > ReadMaxLimit(in_.lmax));
            setWarning(CostResults::BoxWidth, width_ < ReadMinLimit(in_.bmin) || width_ > ReadMaxLimit(in_.bmax));
        } else {
            hideWarnings();
        }

        writePerItemCosts();
        const long double price = ParseNumber(in_.price);
        out_.boardCostNet = FormatResult(hundredths(price * bl * bw / 10000));
        const std::int64_t n = format_ / bw;
        const std::int64_t trim = format_ - n * bw;
        const long double t = static_cast<long double>(trim) / n;
        out_.blankAreaNet = FormatResult(hundredths(bl * bw / 10000));
        out_.blankAreaGross = FormatResult(hundredths(bl * (bw + t) / 10000));
        out_.blanksPerSheet = QString::number(n);
        out_.boardCostGross = FormatResult(hundredths(price * bl * (t + bw) / 10000));
        writeOrderResults(price * bl * (t + bw), bl, trim);
    }

    void runSheet()
    {
        std::int64_t length = length_;
        std::int64_t width = width_;
        if (width > format_ && format_ > length)
            std::swap(length, width);
        hooks_.drawSheet(static_cast<long double>(length), static_cast<long double>(width));

        if (in_.kind() == ProductKind::Box) {
            setWarning(CostResults::BlankWidth, width < 350 || width > 1400);
            setWarning(CostResults::FlapDistance, false);
            setWarning(CostResults::BlankLength, length > 2400);
            setWarning(CostResults::BoxLength, false);
            setWarning(CostResults::BoxWidth, false);
        } else {
            hideWarnings();
        }

        writePerItemCosts();
        const long double price = ParseNumber(in_.price);
        out_.boardCostNet = formatGeneral(hundredths(price * length * width / 10000));
        const std::int64_t n = format_ / width;
        const std::int64_t trim = format_ - n * width;
        const long double t = static_cast<long double>(trim) / n;
        out_.blankAreaNet = FormatResult(hundredths(static_cast<long double>(length * width) / 10000));
        out_.blankAreaGross = FormatResult(hundredths((t + width) * length / 10000));
        out_.blanksPerSheet = QString::number(n);
        out_.boardCostGross = FormatResult(hundredths(price * length * (t + width) / 10000));
        writeOrderResults(price * length * (t + width), static_cast<long double>(length), trim);
    }

    CostInputs& in_;
    CostHooks& hooks_;
    CostResults& out_;
    std::int64_t length_ = 0, width_ = 0, height_ = 0, gofr_ = 0, clapan_ = 0, format_ = 0, order_ = 0;
    long double weight_ = 0, dieRunPerItem_ = 0, dieCost_ = 0;
    PerItem m_;
};

} // namespace

CostResults calculateCost(CostInputs inputs, CostHooks& hooks)
{
    CostResults out;
    out.type = inputs.type;
    try {
        Calculation(inputs, hooks, out).run();
    } catch (const Failure& failure) {
        out.message = failure.message();
        out.messageIsError = true;
    }
    return out;
}

} // namespace kvorlan
