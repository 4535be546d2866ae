/* GRAPHOUT: numbers and formatted text on the graphics screen, in the
 * layer's 8 x 8 font at the current position. Leans on gfx.h for text
 * output and on the C++ library for locale-independent number conversion.
 * LIMITS: print_double writes 1 to 32 significant digits; gprintf cuts at 199
 * characters; bytes outside printable ASCII show as blank cells. */
#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "gfx.h"
#include "records.h"

/* a double has 17 significant digits; more would only overrun the buffer */
static const int MAX_DIGITS = 32;

void print_int(int16_t val)
{
    char buffer[20];

    snprintf(buffer, sizeof buffer, "%d", val);
    outtext(buffer);
}

/* A text too long for the field is no text at all. */
void format_double(char *text, size_t size, double val, int16_t digits)
{
    int d = digits < 1 ? 1 : digits > MAX_DIGITS ? MAX_DIGITS : digits;

    auto res = std::to_chars(text, text + size - 1, val, std::chars_format::general, d);
    *(res.ec == std::errc() ? res.ptr : text) = '\0';
}

void print_double(double val, int16_t len)
{
    char buffer[40];

    format_double(buffer, sizeof buffer, val, len);
    outtext(buffer);
}

/* Text longer than the buffer is cut at 199 characters. */
void gprintf(int16_t x, int16_t y, const char *format, ...)
{
    char buffer[200];
    struct fillsettingstype sfill;
    va_list args;

    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    int sx = getx(), sy = gety();
    getfillsettings(&sfill);
    setfillstyle(EMPTY_FILL, 0);
    moveto(x, y);
    bar(x, y, x + textwidth(buffer), y + textheight(buffer));
    outtext(buffer);
    moveto(sx, sy);
    setfillstyle(sfill.pattern, sfill.color);
}
