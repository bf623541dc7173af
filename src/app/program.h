// Program start and end.
#pragma once

namespace kvorlan {

// Fills the message table, creates the windows, runs the main window modally
// and returns the exit status. An exception that escapes is written to
// standard output as its class name, ": " and its message.
int runProgram(int argc, char** argv);

} // namespace kvorlan
