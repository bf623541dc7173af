// kvorlan-calc cost [--settings FILE] [NAME=VALUE ...] [--picture FILE.png] [--dxf FILE.dxf]: one
// press of "Расчет" in a freshly started main window holding the given texts
// (or first those saved in a settings file),
// the picture of the blank it leaves in Image1, and that blank as a DXF file.
//
// NAME=VALUE of the tab "Прочность" (boxMass, stack, stackHeight, storageDays,
// humidity, stacking, pallet, stackBy; the members of data.txt's section
// "strength" are accepted too) add the object "strength": the stacking-strength
// check of the box the calculation leaves, with the ECT table beside the
// executable. An input it cannot read gives "strength": null and the message
// in "strengthMessage"; an unreadable ECT table is reported on standard error.
//
// The DXF file follows the picture: it is written when the calculation drew a
// box blank or a sheet, even if it stopped afterwards (the blank's sizes were
// read by then). A roll, a calculation that stopped before drawing and a box
// for which no blank fits the format draw none: then no file is written (an
// old one is left as it was), standard error says so and the exit status is 1
// after the JSON.
//
// --journal adds the calculation to the quote journal under --customer and
// --note (both optional); the JSON then carries its number as "journalId".
// A calculation that stopped with a message is not a quote: it is not saved,
// and neither is anything when the journal cannot be written (standard error
// says why, exit status 1).
#include "app/cli/cli.h"
#include "app/cli/settings_option.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "costing/cost_calculation.h"
#include "drawing/blank_dxf.h"
#include "drawing/order_documents.h"
#include "drawing/picture_hooks.h"
#include "journal/journal_store.h"
#include "packing/packing_calculation.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/installation_settings.h"
#include "settings/message_table.h"
#include "settings/settings_file.h"
#include "strength/box_strength.h"

#include <QBuffer>

#include <QJsonArray>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <map>

namespace kvorlan::cli {
namespace {

using Setter = std::function<void(CostInputs&, const QString&)>;

int itemIndex(const QString& value)
{
    std::int32_t v = 0;
    if (!tryReadWholeNumber(value, &v))
        throw UsageError("an item index must be a whole number, got \"" + value.toStdString() + "\"");
    return v;
}

const std::map<QString, Setter>& setters()
{
    static const std::map<QString, Setter> table = [] {
        std::map<QString, Setter> t;
        const auto text = [&t](const char* name, QString CostInputs::*member) {
            t[QString::fromLatin1(name)] = [member](CostInputs& in, const QString& v) { in.*member = v; };
        };
        const auto index = [&t](const char* name, int CostInputs::*member) {
            t[QString::fromLatin1(name)] = [member](CostInputs& in, const QString& v) { in.*member = itemIndex(v); };
        };
        for (const CostInputTextField& f : costInputTextFields())
            text(f.name, f.member);
        for (const CostInputIndexField& f : costInputIndexFields())
            index(f.name, f.member);
        t[QStringLiteral("numitems")]
            = [](CostInputs& in, const QString& v) { in.numitems = upDownPosition(v, in.numitems); };
        return t;
    }();
    return table;
}

using StrengthSetter = std::function<void(StrengthInputs&, const QString&)>;

// Both the names a user types (boxMass) and the members of data.txt (boxmass).
const std::map<QString, StrengthSetter>& strengthSetters()
{
    static const std::map<QString, StrengthSetter> table = [] {
        std::map<QString, StrengthSetter> t;
        const auto add = [&t](const char* name, const StrengthSetter& setter) {
            t[QString::fromLatin1(name)] = setter;
            t[QString::fromLatin1(name).toLower()] = setter;
        };
        const auto text = [&add](const char* name, QString StrengthInputs::*member) {
            add(name, [member](StrengthInputs& in, const QString& v) { in.*member = v; });
        };
        const auto index = [&add](const char* name, int StrengthInputs::*member) {
            add(name, [member](StrengthInputs& in, const QString& v) { in.*member = itemIndex(v); });
        };
        text("boxMass", &StrengthInputs::boxmass);
        add("stack", [](StrengthInputs& in, const QString& v) {
            in.stack = v;
            in.stackby = 0;
        });
        add("stackHeight", [](StrengthInputs& in, const QString& v) {
            in.stackheight = v;
            in.stackby = 1;
        });
        index("stackBy", &StrengthInputs::stackby);
        text("storageDays", &StrengthInputs::storagedays);
        text("humidity", &StrengthInputs::humidity);
        index("stacking", &StrengthInputs::stacking);
        index("pallet", &StrengthInputs::pallet);
        text("thickness", &StrengthInputs::thickness);
        return t;
    }();
    return table;
}

QJsonValue strengthJson(const StrengthResult& r)
{
    if (r.message)
        return QJsonValue();
    QJsonObject o;
    o[QStringLiteral("ect")] = r.ect;
    o[QStringLiteral("thickness")] = r.thickness;
    o[QStringLiteral("perimeter")] = r.perimeter;
    o[QStringLiteral("predicted")] = r.predicted;
    o[QStringLiteral("required")] = r.required;
    o[QStringLiteral("holds")] = r.holds;
    o[QStringLiteral("margin")] = r.margin ? QJsonValue(*r.margin) : QJsonValue();
    o[QStringLiteral("loadRatio")] = r.loadRatio ? QJsonValue(*r.loadRatio) : QJsonValue();
    o[QStringLiteral("cheapestGrade")] = r.cheapestGrade ? QJsonValue(gradeItems()[*r.cheapestGrade]) : QJsonValue();
    QJsonArray unpriced;
    for (int g : r.unpricedHolding() + r.unreadableHolding())
        unpriced.append(gradeItems()[g]);
    o[QStringLiteral("unpricedGrades")] = unpriced;
    o[QStringLiteral("caution")] = r.cautions.any() ? QJsonValue(cautionText(r)) : QJsonValue();
    return o;
}

QJsonObject toJson(const CostResults& r)
{
    QJsonObject results;
    for (const auto& field : resultFields())
        if ((r.*field.member).has_value())
            results[QString::fromLatin1(field.name)] = *(r.*field.member);
    // The warnings and the die-runs row as a fresh window shows them after the
    // press: what the calculation did not touch keeps its start state (the
    // warnings hidden, the row shown), so every key is there on every kind.
    QJsonObject warnings;
    for (int w = 0; w < CostResults::WarningCount; ++w)
        warnings[QString::fromLatin1(warningNames()[w])] = r.warnings[w].value_or(false);
    QJsonObject out;
    out[QStringLiteral("results")] = results;
    out[QStringLiteral("warnings")] = warnings;
    out[QStringLiteral("dieRunsShown")] = r.dieRunsShown.value_or(true);
    out[QStringLiteral("totalCaption")] = textOrNull(r.totalCaption);
    out[QStringLiteral("type")] = r.type;
    out[QStringLiteral("message")] = textOrNull(r.message);
    return out;
}

// The picture as PNG, replacing the file atomically.
bool savePicture(const QImage& picture, const QString& path, QString* error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        *error = QStringLiteral("the picture could not be encoded as PNG");
        return false;
    }
    return writeFileAtomically(path, png, error);
}

// What a call that draws nothing asks of the calculation: the blank's sizes
// for the DXF file. No picture is made, so no GUI layer is needed.
struct PlainHooks : CostHooks {
    std::optional<BlankGeometry> lastBlank;
    void drawBox(const BoxBlank& blank) override
    {
        lastBlank = blankGeometryOf(blank);
        // What the drawing would have said.
        if (!lastBlank)
            platform().showMessage(msg(44));
    }
    void drawSheet(long double L, long double B) override { lastBlank = sheetGeometry(L, B); }
    // The inputs as the kind switch left them (the strength check reads them).
    std::optional<CostInputs> switched;
    void switchToSheet(CostInputs& in) override
    {
        CostHooks::switchToSheet(in);
        switched = in;
    }
};

// The picture hooks that also keep the inputs as the kind switch left them.
struct DocumentHooks : PictureHooks {
    std::optional<CostInputs> switched;
    void switchToSheet(CostInputs& in) override
    {
        PictureHooks::switchToSheet(in);
        switched = in;
    }
};

// What the documents read of a window holding these inputs after the calculation.
MainWindowTexts documentTexts(
    const CostInputs& in, const QString& numitemsText, const CostResults& results, bool switchedToSheet)
{
    MainWindowTexts t;
    t.fields = in;
    t.numitemsText = numitemsText;
    t.kindText = in.type >= 0 && in.type <= 2 ? kindItems()[in.type] : msg(2);
    const auto item = [](const QStringList& items, int i) -> std::optional<QString> {
        if (i < 0 || i >= items.size())
            return std::nullopt;
        return items[i];
    };
    t.profileItem = item(profileItems(), in.profile);
    t.gradeItem = item(gradeItems(), in.grade);
    t.layersItem = item(layerItems(), in.layers);
    if (switchedToSheet) {
        const auto captions = kindLayout(ProductKind::Sheet).captions;
        t.label1 = (*captions)[0];
        t.label2 = (*captions)[1];
    }
    applyResults(t, results);
    return t;
}

// Writes a document without opening it; a failure goes to standard error.
bool writeDocument(const QString& path, const std::function<bool(const QString&, QString*)>& save)
{
    QString error;
    try {
        if (save(path, &error))
            return true;
    } catch (const Failure& failure) {
        error = failure.message();
    }
    std::fprintf(stderr, "cannot write \"%s\": %s\n", path.toUtf8().constData(), error.toUtf8().constData());
    return false;
}

// The strength check runs only when one of its inputs was given.
struct StrengthRequest {
    bool wanted = false;
    StrengthInputs inputs;
};

// What --journal asks for: the calculation kept in the quote journal under a
// customer and a note.
struct JournalRequest {
    bool wanted = false;
    std::optional<QString> customer, note;
};

// Saves the calculation in the journal when asked; the quote's number goes in
// "journalId" (null when nothing was saved), and the reason when it was not.
std::optional<QString> saveToJournal(
    const JournalRequest& request, const CostResults& results, const CostInputs& box, QJsonObject& out)
{
    if (!request.wanted)
        return std::nullopt;
    out[QStringLiteral("journalId")] = QJsonValue();
    if (results.message)
        return QStringLiteral("the calculation stopped (%1): not saved in the journal").arg(*results.message);
    const std::unique_ptr<JournalStore> journal = makeJournalStore(journalLocation());
    Quote quote;
    quote.estimator = currentEstimator();
    quote.customer = request.customer.value_or(QString());
    quote.note = request.note.value_or(QString());
    quote.inputs = box;
    quote.results = results;
    QString error;
    if (!journal->save(quote, &error))
        return error;
    out[QStringLiteral("journalId")] = quote.id;
    return std::nullopt;
}

// Prints the JSON object of the calculation; whether the journal took it.
bool printCostJson(const CostResults& results, const SettingsOption& settings, const StrengthRequest& strength,
    const CostInputs& box, const JournalRequest& journal)
{
    QJsonObject out = toJson(results);
    if (settings.given)
        out[QStringLiteral("settingsMessage")] = textOrNull(settings.message);
    const std::optional<QString> journalError = saveToJournal(journal, results, box, out);
    if (strength.wanted) {
        const EctTableReading ect = readEctTable();
        if (ect.message)
            platform().showMessage(*ect.message, MessageKind::Error);
        const StrengthResult r = checkStrength(box, strength.inputs, ect.table);
        out[QStringLiteral("strength")] = strengthJson(r);
        out[QStringLiteral("strengthMessage")] = textOrNull(r.message);
    }
    try {
        printJson(out);
    } catch (const OutputError& e) {
        if (journalError)
            std::fprintf(stderr, "%s\n", journalError->toUtf8().constData());
        // The quote is in the journal all the same: its number must not be lost.
        if (const QJsonValue id = out.value(QStringLiteral("journalId")); id.isDouble())
            throw OutputError(std::string(e.what()) + "; the calculation was saved in the journal under No. "
                + std::to_string(id.toInteger()));
        throw;
    }
    if (journalError)
        std::fprintf(stderr, "%s\n", journalError->toUtf8().constData());
    return !journalError;
}

// The blank the calculation drew (or would have drawn) as a DXF file; 1 when
// there is none or it cannot be written.
int writeDxf(const QString& path, const std::optional<BlankGeometry>& blank)
{
    const QByteArray name = path.toUtf8();
    if (!blank) {
        std::fprintf(stderr,
            "no blank or sheet was drawn (a roll, a calculation stopped before drawing, or no blank across the "
            "format): \"%s\" not written\n",
            name.constData());
        return 1;
    }
    QString error;
    if (!saveBlankDxf(path, *blank, &error)) {
        std::fprintf(stderr, "cannot write the DXF file \"%s\": %s\n", name.constData(), error.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace

bool setCostInput(CostInputs& inputs, const QString& name, const QString& value)
{
    const auto it = setters().find(name);
    if (it == setters().end())
        return false;
    it->second(inputs, value);
    return true;
}

int runCost(const QStringList& commandArguments)
{
    CostInputs inputs;
    QStringList arguments = commandArguments;
    const SettingsOption settings = takeSettingsOption(arguments, inputs);
    // Edit15 as typed: the report prints the die lines by it.
    QString numitemsText = settings.numitemsText;
    StrengthRequest strength;
    if (settings.given)
        strength.inputs = readStrengthSettings({}, settings.path);
    JournalRequest journal;
    std::optional<QString> picturePath, dxfPath, reportPath, chartPath;
    std::optional<QString>& customer = journal.customer;
    std::optional<QString>& note = journal.note;
    const std::map<QString, std::optional<QString>*> fileOptions = {
        { QStringLiteral("--picture"), &picturePath },
        { QStringLiteral("--dxf"), &dxfPath },
        { QStringLiteral("--report"), &reportPath },
        { QStringLiteral("--chart"), &chartPath },
        { QStringLiteral("--customer"), &customer },
        { QStringLiteral("--note"), &note },
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--journal") {
            journal.wanted = true;
            continue;
        }
        if (const auto option = fileOptions.find(argument); option != fileOptions.end()) {
            const bool text = option->second == &customer || option->second == &note;
            if (i + 1 >= arguments.size() || (!text && arguments[i + 1].isEmpty()))
                throw UsageError(argument.toStdString() + (text ? " needs a text" : " needs a file name"));
            *option->second = arguments[++i];
            continue;
        }
        const auto [name, value] = splitAssignment(argument);
        if (const auto s = strengthSetters().find(name); s != strengthSetters().end()) {
            s->second(strength.inputs, value);
            strength.wanted = true;
            continue;
        }
        const auto it = setters().find(name);
        if (it == setters().end())
            throw UsageError("unknown input \"" + name.toStdString() + "\"");
        it->second(inputs, value);
        if (name == u"numitems")
            numitemsText = value;
    }
    if ((customer || note) && !journal.wanted)
        throw UsageError("--customer and --note go with --journal");
    // Without a thickness of its own (given, or saved in the settings file)
    // the board has its profile's usual one, as when the profile is chosen.
    if (!settings.given && !arguments.filter(QRegularExpression(QStringLiteral("^thickness="))).size())
        strength.inputs.thickness = typicalThicknessText(inputs.profile);
    // Only a picture or a document needs the drawing.
    if (!picturePath && !reportPath && !chartPath) {
        PlainHooks hooks;
        const CostResults results = calculateCost(inputs, hooks);
        const bool saved = printCostJson(results, settings, strength, hooks.switched.value_or(inputs), journal);
        const int dxf = dxfPath ? writeDxf(*dxfPath, hooks.lastBlank) : 0;
        return saved ? dxf : 1;
    }
    DocumentHooks hooks;
    const CostResults results = calculateCost(inputs, hooks);
    const bool saved = printCostJson(results, settings, strength, hooks.switched.value_or(inputs), journal);
    if (picturePath) {
        QString error;
        if (!savePicture(hooks.picture(), *picturePath, &error)) {
            std::fprintf(stderr, "cannot write the picture to \"%s\": %s\n", picturePath->toUtf8().constData(),
                error.toUtf8().constData());
            return 1;
        }
    }
    if (dxfPath && writeDxf(*dxfPath, hooks.lastBlank()) != 0)
        return 1;
    const CostInputs after = hooks.switched.value_or(inputs);
    const auto texts = [&] { return documentTexts(after, numitemsText, results, hooks.switched.has_value()); };
    if (reportPath && !writeDocument(*reportPath, [&](const QString& path, QString* error) {
            return SavePDF(path, texts(), hooks.picture(), error);
        }))
        return 1;
    if (chartPath && !writeDocument(*chartPath, [&](const QString& path, QString* error) {
            const auto runPacking = [&] {
                // The packing window's entries: its section of the settings file, or its built-in ones.
                const PackingInputs& packing = settings.packing;
                const PackingResults r = calculatePacking(packing, after.order);
                if (r.message)
                    throw Failure(QStringLiteral("EConvertError"), *r.message);
                return PackingFigures { packing.batch, packing.stretch, packing.corners, packing.strip,
                    r.palletCount.value_or(QStringLiteral("0")) };
            };
            return SaveTechChart(path, texts(), runPacking, todayShortDate(), hooks.picture(), error);
        }))
        return 1;
    return saved ? 0 : 1;
}

} // namespace kvorlan::cli
