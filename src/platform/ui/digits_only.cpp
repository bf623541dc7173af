#include "platform/ui/digits_only.h"

#include "platform/platform.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

namespace kvorlan {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool onlyDigits(const QString& text) { return std::all_of(text.begin(), text.end(), isDigit); }

// The digits of what was typed, in place of the selection, as one step the
// field can undo; nothing happens when no digit was typed.
void insertDigits(QLineEdit* field, const QString& typed)
{
    const QString digits = DigitsOnly::digitsOf(typed);
    if (!digits.isEmpty() && !field->isReadOnly())
        field->insert(digits);
}

} // namespace

QAction* DigitsOnly::pasteAction(const QMenu& menu)
{
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu.actions())
        if (action->objectName() == u"edit-paste" || action->text().section(u'\t', 0, 0) == paste)
            return action;
    return nullptr;
}

void DigitsOnly::apply(QLineEdit* field) { field->installEventFilter(new DigitsOnly(field)); }

QString DigitsOnly::digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (isDigit(c))
            digits += c;
    return digits;
}

bool DigitsOnly::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            // The clipboard's text as it is, through the program's clipboard.
            if (!field->isReadOnly())
                field->insert(platform().clipboardText());
            return true;
        }
        // Shortcuts with Ctrl (the field inserts no text for them) and control
        // characters (Backspace, Enter) pass; text with anything but digits
        // gives its digits alone.
        if (key->modifiers() == Qt::ControlModifier || key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        const QString text = key->text();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }) && !onlyDigits(text)) {
            insertDigits(field, text);
            return true;
        }
        return false;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (onlyDigits(input->commitString()))
            return false;
        QInputMethodEvent digits;
        digits.setCommitString(digitsOf(input->commitString()), input->replacementStart(), input->replacementLength());
        QCoreApplication::sendEvent(field, &digits);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kvorlan
