/* The screen as a PNG (libpng): the one encoder behind curbo-shot's
 * picture and curbo's F2, so both write the same file for the same screen. */
#include <csetjmp>
#include <png.h>

#include "backend.h"
#include "gfx.h"

/* Four bits per pixel, no row filter and the fastest deflate level: a page is
 * mostly background, so this is small anyway and writing it costs a fraction
 * of what the default settings cost. */
int screen_png(FILE *out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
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
    return 0;
}
