#include "settings/ui/window_captions.h"

#include "platform/ui/radio_group.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>
#include <optional>

namespace kvorlan {
namespace {

// The tab control whose page the widget is, if it is one.
QTabWidget* tabControlOf(QWidget* page)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Sets the caption of a label, tab sheet, radio group frame, button, check
// box or radio button (the tab "Прочность" has two of its own); any other
// kind of control (fields, lists, pictures) keeps its text.
void setCaption(QWidget* control, const QString& text)
{
    if (auto* tabs = tabControlOf(control)) {
        tabs->setTabText(tabs->indexOf(control), text);
    } else if (auto* group = qobject_cast<RadioGroup*>(control)) {
        group->setTitle(text);
    } else if (qobject_cast<QPushButton*>(control) || qobject_cast<QCheckBox*>(control)
        || qobject_cast<QRadioButton*>(control)) {
        static_cast<QAbstractButton*>(control)->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        // The pictures of the windows are labels too, named ImageN.
        if (!label->objectName().startsWith(QStringLiteral("Image")))
            label->setText(text);
    }
}

// The caption setCaption changes, for the kinds of control it changes.
std::optional<QString> captionOf(QWidget* control)
{
    if (auto* tabs = tabControlOf(control))
        return tabs->tabText(tabs->indexOf(control));
    if (auto* group = qobject_cast<RadioGroup*>(control))
        return group->title();
    if (qobject_cast<QPushButton*>(control) || qobject_cast<QCheckBox*>(control)
        || qobject_cast<QRadioButton*>(control))
        return static_cast<QAbstractButton*>(control)->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        if (!label->objectName().startsWith(QStringLiteral("Image")))
            return label->text();
    return std::nullopt;
}

// A result field shows a number until the first calculation, not a caption.
bool isCaptionText(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); });
}

// The control of that name (Latin letters in any case) that belongs to the
// window itself, not to a window it owns.
QWidget* controlNamed(QWidget& window, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->window() == &window && sameControlName(w->objectName(), name))
            return w;
    return nullptr;
}

} // namespace

void applyCaptions(const LanguageFile& file, CaptionWindow which, QWidget& window)
{
    for (const CaptionLine& line : file.captions)
        if (line.window == which)
            if (QWidget* control = controlNamed(window, line.control))
                setCaption(control, line.text);
}

QStringList captionLinesOf(QWidget& window, const QString& prefix)
{
    QStringList lines;
    QStringList names;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || w->window() != &window)
            continue;
        // Only the first control of a name (in any letter case) is reached.
        if (std::any_of(names.begin(), names.end(), [&name](const QString& n) { return sameControlName(n, name); }))
            continue;
        names.append(name);
        const std::optional<QString> caption = captionOf(w);
        if (caption && isCaptionText(*caption))
            lines.append(prefix + name + u' ' + *caption);
    }
    return lines;
}

void applyTitle(const LanguageFile& file, CaptionWindow which, QWidget& window)
{
    for (const CaptionLine& line : file.captions)
        if (line.window == which)
            window.setWindowTitle(line.text);
}

} // namespace kvorlan
