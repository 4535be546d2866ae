// Removal of the temporary files on SIGTERM, SIGINT and SIGHUP. The handler
// only reads the table and calls unlink, signal and raise, which are safe in
// a signal handler; the table is changed only while the signals are held.
#include "temporaries.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

static const int caught[] = {SIGTERM, SIGINT, SIGHUP};
static const char *registered[4];
static bool installed;

static void on_signal(int sig)
{
    for (const char *path : registered)
        if (path != nullptr)
            unlink(path);
    // ends the program by the same signal, so that its parent sees why
    signal(sig, SIG_DFL);
    raise(sig);
}

static void install(void)
{
    struct sigaction act = {};
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    for (int sig : caught)
        sigaddset(&act.sa_mask, sig); // one handler at a time
    for (int sig : caught) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &act, nullptr);
    }
    installed = true;
}

// how: SIG_BLOCK or SIG_UNBLOCK; the mask before goes to *old when asked
static void mask_signals(int how, sigset_t *old = nullptr)
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : caught)
        sigaddset(&set, sig);
    sigprocmask(how, &set, old);
}

void hold_signals(void)
{
    mask_signals(SIG_BLOCK);
}

void release_signals(void)
{
    mask_signals(SIG_UNBLOCK);
}

// make_temporary and temporary_gone may also be called while held
int make_temporary(char *templ)
{
    sigset_t before;
    mask_signals(SIG_BLOCK, &before);
    if (!installed)
        install();
    int fd = -1, err = EMFILE;
    for (const char *&slot : registered)
        if (slot == nullptr) {
            fd = mkostemp(templ, O_CLOEXEC);
            err = errno;
            if (fd >= 0)
                slot = templ;
            break;
        }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = err;
    return fd;
}

void temporary_gone(const char *templ)
{
    sigset_t before;
    mask_signals(SIG_BLOCK, &before);
    for (const char *&slot : registered)
        if (slot == templ)
            slot = nullptr;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
