// A framed group of radio buttons with one item index, like the radio groups
// of the windows: setting the index from code announces a change exactly when
// the selection changes, as a user's click on another item does.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QRadioButton>

namespace kvorlan {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;
    // -1 when nothing is selected.
    int itemIndex() const { return index_; }
    // Selects item i (-1: none); emits selectionChanged only when it changes.
    void setItemIndex(int i);
    // Selects without announcing it (restoring state, applying a model).
    void setItemIndexSilently(int i);
    // The text of the selected item, empty when nothing is selected.
    QString itemText() const;
    QRadioButton* button(int i) const { return buttons_.value(i); }

signals:
    void selectionChanged(int index);

private:
    void select(int i, bool announce);

    QList<QRadioButton*> buttons_;
    int index_ = -1;
};

} // namespace kvorlan
