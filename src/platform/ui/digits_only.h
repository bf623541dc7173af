// Fields into which only digits can be typed: of what the keyboard or an
// input method types, the digits are taken and every other character is
// discarded. A paste (Ctrl+V, Shift+Insert, the context menu, the middle
// button) or a drop stays as pasted, so that a pasted "1 200,5" is refused by
// the calculation that reads it rather than read silently as 12005. Editing
// keys (Backspace, Delete, the arrows, Ctrl+A/C/X/Z) work as in any field;
// texts the program sets are taken as they are.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;

namespace kvorlan {

class DigitsOnly : public QObject {
public:
    // Filters the field's typing from now on (the filter belongs to the field).
    static void apply(QLineEdit* field);
    // The decimal digits of a text, in order.
    static QString digitsOf(const QString& text);
    // The paste of a field's standard context menu, in the current language.
    static QAction* pasteAction(const QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace kvorlan
