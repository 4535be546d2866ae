/* The headless backend: a key queue instead of a keyboard, a log of pauses
 * instead of a clock, and the screen read back or written as a PNG (libpng).
 * Nothing is ever shown; the screen stays after closegraph. */
#include <csetjmp>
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
    return screen[y][x];
}

/* Four bits per pixel, no row filter and the fastest deflate level: a page is
 * mostly background, so this is small anyway and writing it costs a fraction
 * of what the default settings cost. */
int headless_write_png(const char *path)
{
    FILE *out = fopen(path, "wb");
    if (!out) {
        perror(path);
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(out);
        fprintf(stderr, "%s: cannot write the PNG\n", path);
        return -1;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, SCREEN_W, SCREEN_H, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[SCREEN_COLORS];
    for (int i = 0; i < SCREEN_COLORS; i++)
        colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(png, info, colors, SCREEN_COLORS);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_byte row[SCREEN_W / 2];
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x += 2)
            row[x / 2] = static_cast<png_byte>(screen[y][x] << 4 | screen[y][x + 1]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (fclose(out) != 0) {
        perror(path);
        return -1;
    }
    return 0;
}
