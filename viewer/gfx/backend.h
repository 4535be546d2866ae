/* The contract between the layer's core and its backends (sdl/, headless/):
 * the screen memory and palette the core draws into, the built-in font, and
 * the few hooks each backend defines. Included by the core and the backends
 * only, never by the viewer's modules. */
#pragma once

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_COLORS = 16 };

/* one palette index per pixel, always below SCREEN_COLORS */
extern unsigned char screen[SCREEN_H][SCREEN_W];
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

/* prints "gfx: " and the message on stderr and aborts */
[[noreturn]] void gfx_fatal(const char *message);
