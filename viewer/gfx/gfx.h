/* The viewer's graphics and keyboard layer: the whole contract between the
 * portable modules and the screen.
 *
 * One portable core draws into an in-memory screen of 640 x 480 pixels, 16
 * colours (the EGA/VGA palette), two pixels to a byte. A backend, picked when
 * the program is linked, only presents that screen and delivers keys and
 * time: an SDL2 window for curbo, a headless screen for tests and curbo-shot.
 *
 * Coordinates are ints relative to the current viewport. Nothing is ever
 * written outside the screen's memory, whatever the clip flag. A setting out
 * of range is refused and leaves graphresult() at grError; colours are taken
 * modulo 16.
 */
#pragma once

#include <cstdio>

/* drivers and modes */
enum { DETECT = 0, VGA = 9, VGAHI = 2 };
/* graphresult codes */
enum {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grNoWindow = -3, /* a display, but no window on it: the backend says why */
    grInvalidDriver = -4,
    grInvalidMode = -10,
    grError = -11 /* a setting or size out of range */
};

/* colours of the standard palette: eight dark ones, then their bright forms */
/* clang-format off */
enum {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
/* clang-format on */

enum { SOLID_LINE = 0, DOTTED_LINE = 1 };
enum { NORM_WIDTH = 1 };
enum { EMPTY_FILL = 0, SOLID_FILL = 1 };
/* write modes for lines (COPY_PUT, XOR_PUT) and image operations (all) */
enum { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

struct viewporttype {
    int left, top, right, bottom;
    int clip;
};

struct fillsettingstype {
    int pattern;
    int color;
};

/* start-up and shut-down */
extern void EGAVGA_driver(void); /* the one built-in driver */
int registerbgidriver(void (*driver)(void));
void detectgraph(int *graphdriver, int *graphmode);
void initgraph(int *graphdriver, int *graphmode, const char *pathtodriver);
int graphresult(void); /* last error code, reset to grOk by the call */
const char *grapherrormsg(int errorcode);
void closegraph(void);

int getmaxx(void);
int getmaxy(void);

/* viewport: setviewport moves the current position to the viewport's (0, 0) */
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(struct viewporttype *viewport);
void clearviewport(void);
void cleardevice(void);

/* current position */
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx(void);
int gety(void);

/* lines include both end points and obey the line style and write mode */
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void setlinestyle(int linestyle, unsigned pattern, int thickness);
void setwritemode(int mode);

/* colours */
void setcolor(int color);
int getcolor(void);
void setbkcolor(int color);
int getbkcolor(void);
void putpixel(int x, int y, int color);
int getpixel(int x, int y);

/* filled bar, both corners inclusive, no outline, no write mode */
void setfillstyle(int pattern, int color);
void getfillsettings(struct fillsettingstype *fillinfo);
void bar(int left, int top, int right, int bottom);

/* text in the built-in 8 x 8 font, left and top justified */
void outtext(const char *textstring);
void outtextxy(int x, int y, const char *textstring);
int textwidth(const char *textstring);
int textheight(const char *textstring);

/* saved screen areas: a block of imagesize() bytes holds the width, the
 * height and one byte per pixel; blocks over 65535 pixels a side are refused
 * (size 0). Pixels outside the screen read as 0; a put lands only on the
 * screen and, with clipping on, inside the viewport. */
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void *bitmap);
void putimage(int left, int top, const void *bitmap, int op);

/* key codes: a plain key is its character code, an extended key
 * KEY_EXTENDED + its PC scan code; getch delivers the latter as 0, then the
 * scan code */
enum {
    KEY_BS = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_EXTENDED = 256,
    KEY_F1 = KEY_EXTENDED + 59,
    KEY_F2 = KEY_EXTENDED + 60,
    KEY_F3 = KEY_EXTENDED + 61,
    KEY_F4 = KEY_EXTENDED + 62,
    KEY_F5 = KEY_EXTENDED + 63,
    KEY_F6 = KEY_EXTENDED + 64,
    KEY_F7 = KEY_EXTENDED + 65,
    KEY_F8 = KEY_EXTENDED + 66,
    KEY_F9 = KEY_EXTENDED + 67,
    KEY_F10 = KEY_EXTENDED + 68,
    KEY_HOME = KEY_EXTENDED + 71,
    KEY_UP = KEY_EXTENDED + 72,
    KEY_PGUP = KEY_EXTENDED + 73,
    KEY_LEFT = KEY_EXTENDED + 75,
    KEY_RIGHT = KEY_EXTENDED + 77,
    KEY_END = KEY_EXTENDED + 79,
    KEY_DOWN = KEY_EXTENDED + 80,
    KEY_PGDN = KEY_EXTENDED + 81,
    KEY_INS = KEY_EXTENDED + 82,
    KEY_DEL = KEY_EXTENDED + 83,
    KEY_CTRL_LEFT = KEY_EXTENDED + 115,
    KEY_CTRL_RIGHT = KEY_EXTENDED + 116,
    KEY_CTRL_END = KEY_EXTENDED + 117,
    KEY_CTRL_PGDN = KEY_EXTENDED + 118,
    KEY_CTRL_HOME = KEY_EXTENDED + 119,
    KEY_CTRL_PGUP = KEY_EXTENDED + 132,
    KEY_CTRL_UP = KEY_EXTENDED + 141,
    KEY_CTRL_DOWN = KEY_EXTENDED + 145,
};

/* console: getch returns a plain key as its code and an extended key as 0,
 * then its scan code on the next call; ungetch pushes back one key */
int getch(void);
int ungetch(int ch);
int kbhit(void);
void delay(unsigned milliseconds);
/* waits until a key is waiting (1), fd is readable (0; it is not read) or
 * timeout_ms have passed (-1); fd -1 waits for keys alone, timeout_ms -1
 * for ever. The window is brought up to date first, as getch does; then
 * only a key, the descriptor or the timeout ends the wait. The headless
 * screen waits out a timeout in real time too, for the descriptor alone:
 * its keys are all queued before. */
int key_wait(int fd, int timeout_ms);

/* the screen as a PNG in the palette colours, 4 bits a pixel, written to
 * out (left open): 0 on success, -1 when the stream fails */
int screen_png(FILE *out);
