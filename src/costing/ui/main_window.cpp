#include "costing/ui/main_window.h"

namespace kvorlan {

TForm1::TForm1(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form1")); }

} // namespace kvorlan
