// The main window: every input of a costing, the result rows, the picture of
// the blank, and the buttons that open the other windows and write documents.
#pragma once

#include <QDialog>

namespace kvorlan {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

} // namespace kvorlan
