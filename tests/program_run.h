// Runs a program to its end and keeps what it printed: the one way the tests
// that start the real programs (curbo-shot, Ruvo.exe, png_compare) run them.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or minus the number of the signal that ended it
    std::string out, err; // what it wrote to stdout and stderr
    long peak_kib = 0;    // its peak resident memory
};

// Runs argv[0], a path, with the arguments, in folder cwd (empty: this
// process's own), to its end. Throws when the program cannot be started.
RunResult run(const std::vector<std::string> &argv, const std::string &cwd = "");

// The same in two halves, to run several programs at once; env holds
// NAME=value entries that stand in the program's environment in place of
// this process's own of those names.
struct Started {
    int pid;
    std::string output_dir;
};
Started start(const std::vector<std::string> &argv, const std::string &cwd = "",
              const std::vector<std::string> &env = {});
RunResult finish(const Started &child);

// "exit status N" or "signal N", then both streams: for failure messages.
std::string describe(const RunResult &r);

// A file's bytes, empty when it cannot be read.
std::string slurp(const std::string &path);
