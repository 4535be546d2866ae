// Temporary files that a run ended by SIGTERM, SIGINT or SIGHUP takes away
// with it, so that a stopped run leaves nothing behind but what it had
// already put in place. A signal that the program was started with ignored
// (nohup) stays ignored. SIGKILL cannot be caught: then the temporaries
// stay, under the names they were made with.
#pragma once

// mkostemp(templ, O_CLOEXEC), the file to be removed should one of the
// signals end the program before temporary_gone(templ); templ must stay in
// place, unchanged, until then. At most four at a time (then -1, EMFILE).
int make_temporary(char *templ);

// The file has been renamed or removed: a signal no longer removes it.
void temporary_gone(const char *templ);

// While held, the signals wait: steps that must not be cut between (the
// renames that put a set of files in place) run whole, and a signal that
// came meanwhile ends the program at release_signals.
void hold_signals(void);
void release_signals(void);
