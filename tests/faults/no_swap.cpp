// Preloaded into a program under test: renameat2() refuses to swap two
// names (EINVAL), as on a file system that cannot, and renames as ever.
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>

extern "C" int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned);
    static const Renameat2 real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    if (flags & RENAME_EXCHANGE) {
        errno = EINVAL;
        return -1;
    }
    return real(from_dir, from, to_dir, to, flags);
}
