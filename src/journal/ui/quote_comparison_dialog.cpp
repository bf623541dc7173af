#include "journal/ui/quote_comparison_dialog.h"

#include "settings/message_table.h"
#include "ui_quote_comparison_dialog.h"

#include <QHeaderView>

namespace kvorlan {

QuoteComparisonDialog::QuoteComparisonDialog(QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::QuoteComparisonDialog>())
{
    ui_->setupUi(this);
    ui_->ComparisonTable->setWordWrap(false);
    ui_->ComparisonTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui_->ComparisonTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_->ComparisonTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui_->ComparisonTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(ui_->ComparisonCloseButton, &QPushButton::clicked, this, &QDialog::close);
}

QuoteComparisonDialog::~QuoteComparisonDialog() = default;

void QuoteComparisonDialog::setComparison(
    const QString& heading, const QString& savedHeading, const std::vector<Row>& rows)
{
    ui_->ComparisonLabel->setText(heading);
    QTableWidget* table = ui_->ComparisonTable;
    table->clear();
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({ QString(), savedHeading, msg(MsgJournalComparisonNow) });
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[size_t(r)];
        const bool changed = row.saved != row.now;
        const QString texts[] = { row.caption, row.saved, row.now };
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (changed) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(r, c, item);
        }
    }
}

} // namespace kvorlan
