/* The headless backend: a key queue instead of a keyboard, a log of pauses
 * instead of a clock (key_wait's timeout alone is waited out), and the
 * screen read back or written as a PNG.
 * Nothing is ever shown; the screen stays after closegraph. */
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "backend.h"
#include "gfx.h"
#include "headless.h"

static std::deque<unsigned char> keys;
static void (*starved)(void);
static std::vector<unsigned> pauses;

/* The screen's pages are all written at once, at start: in one call the
 * kernel maps them faster than it takes a fault on each first touch.
 * Kernels before 5.14 know no MADV_POPULATE_WRITE and take the faults. */
static void populate_screen(void)
{
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t start = ((uintptr_t)screen + page - 1) & ~(page - 1);
    const uintptr_t end = ((uintptr_t)screen + sizeof screen) & ~(page - 1);
    if (end > start)
        madvise((void *)start, end - start, MADV_POPULATE_WRITE);
}

int backend_open(void)
{
    populate_screen();
    return grOk;
}

void backend_close(void) {}

int backend_getch(void)
{
    if (keys.empty() && starved)
        starved();
    if (keys.empty())
        gfx_fatal("getch: the headless key queue is empty");
    const int k = keys.front();
    keys.pop_front();
    return k;
}

int backend_kbhit(void)
{
    return !keys.empty();
}

/* fd -1 is left out by poll: the wait is then a plain sleep */
static bool readable(int fd, int timeout_ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

/* A descriptor that is readable comes first, then a queued key, then the
 * timeout, waited for in real time (no key can come meanwhile); with none
 * of them the starved hook may queue keys or make the descriptor readable. */
int backend_key_wait(int fd, int timeout_ms)
{
    for (bool hooked = false;; hooked = true) {
        if (readable(fd, 0))
            return 0;
        if (!keys.empty())
            return 1;
        if (timeout_ms >= 0)
            return readable(fd, timeout_ms) ? 0 : -1;
        if (hooked || !starved)
            gfx_fatal("key_wait: no key queued and nothing else to wait for");
        starved();
    }
}

void backend_delay(unsigned milliseconds)
{
    pauses.push_back(milliseconds);
}

void headless_push_key(int code)
{
    if (code >= KEY_EXTENDED) {
        keys.push_back(0);
        code -= KEY_EXTENDED;
    }
    keys.push_back((unsigned char)code);
}

void headless_push_raw(int byte)
{
    keys.push_back((unsigned char)byte);
}

void headless_clear_keys(void)
{
    keys.clear();
    console_reset();
}

void headless_on_starved(void (*fn)(void))
{
    starved = fn;
}

unsigned long headless_delay_total(void)
{
    unsigned long total = 0;
    for (unsigned ms : pauses)
        total += ms;
    return total;
}

int headless_delay_count(void)
{
    return (int)pauses.size();
}

unsigned headless_delay_at(int i)
{
    if (i < 0 || i >= (int)pauses.size())
        gfx_fatal("headless_delay_at: no such pause");
    return pauses[i];
}

void headless_clear_delays(void)
{
    pauses.clear();
}

int headless_pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H)
        return -1;
    return screen_pixel(x, y);
}

int headless_write_png(const char *path)
{
    FILE *out = fopen(path, "wb");
    if (!out) {
        perror(path);
        return -1;
    }
    int failed = screen_png(out);
    failed |= fclose(out);
    if (failed) {
        perror(path);
        return -1;
    }
    return 0;
}
