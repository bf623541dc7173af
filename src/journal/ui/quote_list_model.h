// The journal window's table: the in-memory quote list as a Qt item model.
// Only the rows on screen are ever turned into texts, so a list of 100 000
// quotes costs nothing to show.
#pragma once

#include "journal/quote_list.h"

#include <QAbstractTableModel>

namespace kvorlan {

class QuoteListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The list shown from now on, with the model's filter and sort applied.
    void setList(QuoteList list);
    const QuoteList& list() const { return list_; }

    void setFilter(const QuoteFilter& filter);
    void add(QuoteListRow row);
    void setRemoved(const QList<qint64>& ids, bool removed);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A list the store searched itself grows a page at a time as the view
    // scrolls: fetchMore asks for the next page (moreRequested), and
    // appendPage brings it.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void appendPage(std::vector<QuoteListRow> rows);
    // A page was asked for and has not come yet.
    bool fetching() const { return fetching_; }
    void setFetching(bool fetching) { fetching_ = fetching; }

    // The quote of a shown row.
    qint64 idAt(int row) const { return list_.row(row).id; }

signals:
    // The next page of a list the store searched is wanted.
    void moreRequested();
    // Such a list is wanted in another order: the store is asked again.
    void sortRequested();

private:
    QuoteList list_;
    bool fetching_ = false;
};

// Texts of the columns.
QString quoteDateText(qint64 createdMs);
QString quoteKindText(int kind);

} // namespace kvorlan
