// A pair of up and down arrows attached to an edit field: the arrows write
// the new position into the field; reading the position first takes a whole
// number within the range from the field's text, else keeps the previous one.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace kvorlan {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* edit) { buddy_ = edit; }
    void setRange(int min, int max);
    // Reads the position (taking the edit's text into account).
    int position();
    // Sets the position and writes it into the edit.
    void setPosition(int p);
    void stepUp() { setPosition(position() + 1); }
    void stepDown() { setPosition(position() - 1); }

private:
    QPointer<QLineEdit> buddy_;
    int min_ = 0, max_ = 100, position_ = 0;
};

} // namespace kvorlan
