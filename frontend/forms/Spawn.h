// Starting a program and waiting for it to end.
#pragma once

// Starts the program file Path (no search path) with the argument list Argv
// (ending with a null pointer), inheriting environment, current directory
// and open descriptors, and waits until it ends. Returns 0 once it has run,
// whatever its exit status, or the error code of a failed start. A Path
// without a folder is looked up in the folder the open dialog set last
// (FileAccess.h), and fails to start when that cannot be entered.
//
// While it waits, the program's windows go on repainting and show the busy
// cursor, but take no input: clicks, keys and window-close requests made
// meanwhile are dropped, so none of them starts anything afterwards. A
// request to close the window whose closing ends the program (the main
// window) ends the wait instead, also while the program waits on something
// of its own: the program is sent SIGTERM (SIGKILL if it has not ended
// three seconds later) and reaped, and the result is ECANCELED.
int SpawnWait(const char *Path, char *const Argv[]);
