/* The headless backend: a key queue instead of a keyboard, a log of pauses
 * instead of a clock, and the screen read back or written as a PNG (libpng).
 * Nothing is ever shown; the screen stays after closegraph. */
#include <cstdio>
#include <deque>
#include <png.h>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "screen.h"

static std::deque<unsigned char> keys;
static void (*starved)(void);
static std::vector<unsigned> pauses;

int backend_open(void)
{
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

int headless_write_png(const char *path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = SCREEN_W;
    image.height = SCREEN_H;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = SCREEN_COLORS;
    if (!png_image_write_to_file(&image, path, 0, screen, SCREEN_W, palette)) {
        fprintf(stderr, "%s: %s\n", path, image.message);
        return -1;
    }
    return 0;
}
