// Preloaded into a program under test: its first rename() or renameat2()
// stops the program (SIGSTOP) before it renames, so that a test sees the
// moment before a file is put in place and may send a signal just then.
#include <csignal>
#include <dlfcn.h>

static void stop_once(void)
{
    static bool stopped = false;
    if (!stopped) {
        stopped = true;
        raise(SIGSTOP);
    }
}

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    stop_once();
    return real(from, to);
}

extern "C" int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned);
    static const Renameat2 real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    stop_once();
    return real(from_dir, from, to_dir, to, flags);
}
