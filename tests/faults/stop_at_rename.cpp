// Preloaded into a program under test: its first rename() stops the program
// (SIGSTOP) before it renames, so that a test sees the moment before a file
// is put in place and may send a signal just then.
#include <csignal>
#include <dlfcn.h>

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static bool stopped = false;
    if (!stopped) {
        stopped = true;
        raise(SIGSTOP);
    }
    return real(from, to);
}
