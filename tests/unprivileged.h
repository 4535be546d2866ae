// The parts of a test that need file permissions in force, run by a user
// without privileges when the tests run as root (whom permissions do not
// stop), so that they run wherever the tests do instead of being skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

// User and group 65534 (nobody and nogroup): a bare number needs no entry in
// the system's user list, so it serves in a fresh chroot as well.
constexpr unsigned UnprivilegedId = 65534;

bool running_as_root();

// Runs work in a child process that first gives up root for UnprivilegedId
// (when this process is root) and returns the text work returned. Throws
// when the child cannot drop its privileges or does not end normally.
std::string in_unprivileged_child(const std::function<std::string()> &work);

// The command line argv to run as UnprivilegedId through setpriv when this
// process is root, else argv itself.
std::vector<std::string> as_unprivileged(const std::vector<std::string> &argv);

// A copy of the program file in folder, which that user can run wherever the
// build lies; returns its path. Folder must be reachable for the user.
std::string reachable_copy(const std::string &program, const std::string &folder);
