#include "platform/ui/radio_group.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kvorlan {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
}

void RadioGroup::setItems(const QStringList& items)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setAutoExclusive(false);
        layout()->addWidget(b);
        buttons_.append(b);
        connect(b, &QRadioButton::clicked, this, [this, i] {
            buttons_[i]->setChecked(true);
            select(i, true);
        });
    }
    const int keep = index_ < items.size() ? index_ : -1;
    index_ = -2;
    select(keep, false);
}

QStringList RadioGroup::items() const
{
    QStringList out;
    for (auto* b : buttons_)
        out.append(b->text());
    return out;
}

void RadioGroup::setItemIndex(int i) { select(i, true); }

void RadioGroup::setItemIndexSilently(int i) { select(i, false); }

QString RadioGroup::itemText() const { return index_ >= 0 && index_ < buttons_.size() ? buttons_[index_]->text() : QString(); }

void RadioGroup::select(int i, bool announce)
{
    if (i < -1 || i >= buttons_.size())
        i = -1;
    for (int k = 0; k < buttons_.size(); ++k) {
        const QSignalBlocker block(buttons_[k]);
        buttons_[k]->setChecked(k == i);
    }
    if (i == index_)
        return;
    index_ = i;
    if (announce)
        emit selectionChanged(i);
}

} // namespace kvorlan
