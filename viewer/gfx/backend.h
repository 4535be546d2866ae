/* The contract between the layer's core and its backends (sdl/, headless/):
 * the screen memory and palette the core draws into, the built-in font, and
 * the few hooks each backend defines. Included by the core and the backends
 * only, never by the viewer's modules. */
#pragma once

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_COLORS = 16, SCREEN_ROW_BYTES = SCREEN_W / 2 };

/* A palette index per pixel, always below SCREEN_COLORS, two pixels to a
 * byte with the left one in the high half: the rows of a PNG of 4 bits a
 * pixel, and half the pages a byte a pixel would take to fill. */
extern unsigned char screen[SCREEN_H][SCREEN_ROW_BYTES];

/* x, y on the screen */
inline int screen_pixel(int x, int y)
{
    const unsigned char b = screen[y][x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
}

/* the pixel at flat index i = y * SCREEN_W + x, set to c, or c
 * exclusive-ored into it; c below SCREEN_COLORS */
inline void set_screen_at(unsigned long long i, int c)
{
    unsigned char &b = (&screen[0][0])[i / 2];
    const unsigned shift = i % 2 ? 0 : 4;
    b = (unsigned char)((b & ~(0x0Fu << shift)) | (unsigned)c << shift);
}

inline void xor_screen_at(unsigned long long i, int c)
{
    (&screen[0][0])[i / 2] ^= (unsigned char)((unsigned)c << (i % 2 ? 0 : 4));
}
/* red, green, blue of each palette index */
extern const unsigned char palette[SCREEN_COLORS][3];

/* the 8 rows of character c, bit 7 the leftmost pixel; every code has one
 * (codes without a glyph of their own show a blank cell) */
const unsigned char *font_glyph(unsigned char c);

/* backend hooks */
int backend_open(void);   /* grOk, or the graphresult error code */
void backend_close(void); /* the screen memory stays as it is */
int backend_getch(void);  /* next byte of the key stream, waits */
int backend_kbhit(void);  /* non-zero if a byte is waiting */
void backend_delay(unsigned milliseconds);
int backend_key_wait(int fd, int timeout_ms); /* key_wait without ungetch's key */

/* forgets a key held by ungetch */
void console_reset(void);

/* the reason grapherrormsg gives for grNoWindow, kept from backend_open */
void gfx_no_window(const char *reason);

/* prints "gfx: " and the message on stderr and aborts */
[[noreturn]] void gfx_fatal(const char *message);
