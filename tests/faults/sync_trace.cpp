// Preloaded into a program under test: writes one line per write, fsync,
// fdatasync, rename and renameat2 to the file SYNC_TRACE names, with the
// file's name without its folder ("write NAME", "fsync NAME", "rename
// FROM"), so that a test can tell whether each file was synced after its
// last write and before it was renamed into place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

using Write = ssize_t (*)(int, const void *, size_t);

static Write real_write(void)
{
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    return real;
}

static const char *base(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static void note(const char *what, const char *path)
{
    static int log = -2;
    if (log == -2) {
        const char *name = getenv("SYNC_TRACE");
        log = name ? open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }
    if (log < 0)
        return;
    char line[4200];
    int n = snprintf(line, sizeof line, "%s %s\n", what, base(path));
    if (n > 0 && (size_t)n < sizeof line)
        real_write()(log, line, (size_t)n);
}

static void note_fd(const char *what, int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    note(what, path);
}

extern "C" ssize_t write(int fd, const void *buf, size_t count)
{
    ssize_t put = real_write()(fd, buf, count);
    if (put > 0)
        note_fd("write", fd);
    return put;
}

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    int ok = real(fd);
    if (ok == 0)
        note_fd("fsync", fd);
    return ok;
}

extern "C" int fdatasync(int fd)
{
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
    int ok = real(fd);
    if (ok == 0)
        note_fd("fsync", fd);
    return ok;
}

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    note("rename", from);
    return real(from, to);
}

extern "C" int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned);
    static const Renameat2 real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    note("rename", from);
    return real(from_dir, from, to_dir, to, flags);
}
