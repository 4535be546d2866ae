/* The headless backend: a key queue instead of a keyboard, a log of pauses
 * instead of a clock, and the screen read back or written as a PNG.
 * Nothing is ever shown; the screen stays after closegraph. */
#include <cstdio>
#include <deque>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "png_write.h"
#include "screen.h"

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

void backend_delay(unsigned milliseconds)
{
    pauses.push_back(milliseconds);
}

void headless_push_key(int code)
{
    if (code >= 256) {
        keys.push_back(0);
        code -= 256;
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
    return screen[y][x];
}

/* The file is written over in place and cut to its new length afterwards:
 * a file with blocks that is truncated to nothing first is flushed to disk
 * on close by ext4, and that took longer than drawing the page. */
int headless_write_png(const char *path)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    FILE *out = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!out) {
        perror(path);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    int failed = png_write_indexed(out, &screen[0][0], SCREEN_W, SCREEN_H, palette, SCREEN_COLORS);
    failed |= fflush(out);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, ftello(out)) != 0)
        failed = -1;
    failed |= fclose(out);
    if (failed) {
        perror(path);
        return -1;
    }
    return 0;
}
