/* The screen as a PNG: the one entry behind curbo-shot's picture and
 * curbo's F2, so both write the same file for the same screen. The
 * encoding is png_write's. */
#include "backend.h"
#include "gfx.h"
#include "png_write.h"

int screen_png(FILE *out)
{
    return png_write_indexed(out, &screen[0][0], SCREEN_W, SCREEN_H, palette, SCREEN_COLORS);
}
