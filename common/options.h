// The command-line habits every program shares. Options stand in front of
// the operands: "--help" prints the help text on stdout and "--version" the
// package version, each ending the program with status 0 before anything
// else is read or written; "--" ends the options, so that a file whose name
// starts with a dash can still be named.
#pragma once

// `program` is the name the version line gives, `help` the help text.
// `own_options` lists the program's own options, each taking a value
// (nullptr-ended). A program that has none passes nullptr, and then the
// first argument that is none of the three above is the first operand,
// whatever it starts with.
// Returns the index in argv of the first operand (argc when there is none);
// the program's own options, each with its value, stand before it, and a
// "--" that ended them just before it. Returns -1 for an unknown option or
// an own option without its value, which the program reports itself.
int scan_options(int argc, char **argv, const char *program, const char *help,
                 const char *const *own_options);

// For a program without options of its own: answers the options as above
// and drops them from the command line, so that argv[1] is the first
// operand (argv[0] keeps the program name).
void take_options(int &argc, char **&argv, const char *program, const char *help);
