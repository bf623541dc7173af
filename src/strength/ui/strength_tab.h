// The tab "Прочность" of the main window: gathers its inputs, runs the
// stacking-strength check on the box the window holds, and shows the answer
// in the tab's labels. It answers by itself as its inputs change (and when
// the tab is brought to the front); "Расчет" asks it too.
#pragma once

#include "core/cost_inputs.h"
#include "core/strength_inputs.h"
#include "strength/box_strength.h"
#include "strength/ect_table.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class QScrollArea;

namespace Ui {
class TForm1;
}

namespace kvorlan {

class StrengthTab : public QObject {
    Q_OBJECT
public:
    // box: the window's inputs now (the box's sizes and board).
    StrengthTab(Ui::TForm1& ui, std::function<CostInputs()> box, QObject* parent = nullptr);

    StrengthInputs inputs() const;
    // Puts the values into the tab's controls without answering.
    void setInputs(const StrengthInputs& in);

    // Reads ectlist.txt when it has changed since it was last read (or was
    // never read); a file that cannot be taken is reported in the tab for as
    // long as it stays as it is (no message box).
    void refreshEctTable();
    // Runs the check and shows it. An input that cannot be read shows its
    // message in the tab in place of the answer; with inBox the message is
    // also shown in a message box (the button "Расчет" pressed while the tab
    // is in front).
    void update(bool inBox = false);

    const StrengthResult& result() const { return result_; }
    const EctTable& ectTable() const { return table_; }

private:
    void show(const StrengthResult& r);
    // Places the notes' column under the results, down to the tab's foot.
    void stackNotes();

    Ui::TForm1& ui_;
    std::function<CostInputs()> box_;
    EctTable table_ = EctTable::defaults();
    bool tableFromFile_ = false;
    std::optional<QString> tableMessage_;
    // What the table was read from: whether the file existed, when it was
    // last changed and how long it was.
    struct FileStamp {
        bool exists = false;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> tableStamp_;
    StrengthResult result_;
    QScrollArea* notes_ = nullptr;
};

} // namespace kvorlan
