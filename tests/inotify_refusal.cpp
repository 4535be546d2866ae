// The wrapped inotify calls: through to the kernel unless refuse_inotify
// named an errno for them.
#include "inotify_refusal.h"

#include <cerrno>
#include <cstdint>

static int init_fails, add_fails;

void refuse_inotify(int init_errno, int add_errno)
{
    init_fails = init_errno;
    add_fails = add_errno;
}

extern "C" int __real_inotify_init1(int flags);
extern "C" int __real_inotify_add_watch(int fd, const char *path, uint32_t mask);

extern "C" int __wrap_inotify_init1(int flags)
{
    if (init_fails == 0)
        return __real_inotify_init1(flags);
    errno = init_fails;
    return -1;
}

extern "C" int __wrap_inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    if (add_fails == 0)
        return __real_inotify_add_watch(fd, path, mask);
    errno = add_fails;
    return -1;
}
