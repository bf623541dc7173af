// Program start and end: the message table is filled, the three windows are
// created (main, packing, palletizer) and the main window runs modally; an
// exception that escapes is written to standard output and ends the program.
#include "app/program.h"

int main(int argc, char** argv) { return kvorlan::runProgram(argc, argv); }
