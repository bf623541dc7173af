#include "costing/ui/main_window.h"

namespace kvorlan {

void TForm1::ComboBox2Change() {}

} // namespace kvorlan
