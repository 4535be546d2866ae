// The standard descriptors a program may be started without.
#pragma once

// Points each of the descriptors 0, 1 and 2 that is closed at /dev/null
// (0 for reading, 1 and 2 for writing). Else the first file or connection
// the program opens would take the closed number, and a message meant for
// stderr would go into it. Called first in main, before anything opens.
void open_standard_streams(void);
