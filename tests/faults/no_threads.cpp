// Preloaded into a program under test: pthread_create() fails with EAGAIN,
// as under a limit on the user's processes, once it has made as many
// threads as NO_THREADS_AFTER says (none when it is not set).
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *),
                              void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    static int left = [] {
        const char *after = getenv("NO_THREADS_AFTER");
        return after ? atoi(after) : 0;
    }();
    if (left <= 0)
        return EAGAIN;
    left--;
    return real(thread, attr, start, arg);
}
