#include "journal/ui/quote_list_model.h"

#include "costing/board_choices.h"
#include "settings/message_table.h"

#include <QDateTime>
#include <iterator>

namespace kvorlan {

QString quoteDateText(qint64 createdMs)
{
    return QDateTime::fromMSecsSinceEpoch(createdMs, Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString quoteKindText(int kind)
{
    // With no kind chosen the list showed the box kind's name.
    const QStringList kinds = kindItems();
    return kind >= 0 && kind < kinds.size() ? kinds[kind] : msg(2);
}

void QuoteListModel::setList(QuoteList list)
{
    beginResetModel();
    const QuoteFilter filter = list_.filter();
    const QuoteColumn column = list_.sortColumn();
    const Qt::SortOrder order = list_.sortOrder();
    list_ = std::move(list);
    // The store's answer comes with its own filter and order.
    if (!list_.isServed()) {
        list_.setSort(column, order);
        list_.setFilter(filter);
    }
    endResetModel();
}

void QuoteListModel::setFilter(const QuoteFilter& filter)
{
    if (filter == list_.filter())
        return;
    beginResetModel();
    list_.setFilter(filter);
    endResetModel();
}

void QuoteListModel::add(QuoteListRow row)
{
    beginResetModel();
    list_.add(std::move(row));
    endResetModel();
}

void QuoteListModel::setRemoved(const QList<qint64>& ids, bool removed)
{
    beginResetModel();
    list_.setRemoved(ids, removed);
    endResetModel();
}

int QuoteListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(list_.size()); }

int QuoteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : QuoteColumnCount; }

QVariant QuoteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list_.size())
        return {};
    const QuoteListRow& row = list_.row(index.row());
    const QuoteColumn column = QuoteColumn(index.column());
    const bool number
        = column == QuoteColumn::Order || column == QuoteColumn::ItemPrice || column == QuoteColumn::OrderTotal;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case QuoteColumn::Date:
            return quoteDateText(row.createdMs);
        case QuoteColumn::Customer:
            return row.text(QuoteText::Customer).simplified();
        case QuoteColumn::Kind:
            return quoteKindText(row.kind);
        case QuoteColumn::Size:
            return row.sizeText();
        case QuoteColumn::Board:
            return row.boardText();
        case QuoteColumn::Order:
            return row.text(QuoteText::Order);
        case QuoteColumn::ItemPrice:
            return row.text(QuoteText::ItemPrice);
        case QuoteColumn::OrderTotal:
            return row.text(QuoteText::OrderTotal);
        case QuoteColumn::Estimator:
            return row.text(QuoteText::Estimator);
        case QuoteColumn::Count:
            break;
        }
        break;
    case Qt::ToolTipRole: {
        QStringList lines { row.text(QuoteText::Customer) };
        for (QuoteText t : { QuoteText::Note, QuoteText::Address, QuoteText::City, QuoteText::ChartNumber })
            if (!row.text(t).isEmpty())
                lines << row.text(t);
        return lines.join(QLatin1Char('\n')).trimmed();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    default:
        break;
    }
    return {};
}

QVariant QuoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const int headers[] = { MsgExportColumnDate, MsgExportColumnCustomer, MsgJournalColumnKind,
        MsgJournalColumnSize, MsgJournalColumnBoard, MsgJournalColumnOrder, MsgExportColumnItemPrice,
        MsgExportColumnOrderTotal, MsgJournalColumnEstimator };
    static_assert(std::size(headers) == QuoteColumnCount);
    return section >= 0 && section < QuoteColumnCount ? msg(headers[section]) : QVariant();
}

void QuoteListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= QuoteColumnCount)
        return;
    if (QuoteColumn(column) == list_.sortColumn() && order == list_.sortOrder())
        return;
    beginResetModel();
    list_.setSort(QuoteColumn(column), order);
    endResetModel();
    if (list_.isServed())
        emit sortRequested();
}

bool QuoteListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && list_.hasMore() && !fetching_;
}

void QuoteListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    fetching_ = true;
    emit moreRequested();
}

void QuoteListModel::appendPage(std::vector<QuoteListRow> rows)
{
    fetching_ = false;
    // The new rows go after those shown (a list the store ordered keeps its order).
    QuoteList grown = list_;
    const qsizetype before = list_.size();
    grown.append(std::move(rows));
    const qsizetype after = grown.size();
    if (after > before)
        beginInsertRows(QModelIndex(), int(before), int(after - 1));
    list_ = std::move(grown);
    if (after > before)
        endInsertRows();
}

} // namespace kvorlan
