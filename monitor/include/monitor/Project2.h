// The program block: creates the splash window and the four windows of the program in their
// order and runs the message loop until the main window closes. Main thread only.
#pragma once

int Project2(int& argc, char** argv);
