// The chain of windows: the main window opens the packing window, and its
// technological chart runs the packing calculation.
#pragma once

namespace kvorlan {

class TForm1;
class TForm2;

void connectWindows(TForm1& form1, TForm2& form2);

} // namespace kvorlan
