/* MINIWIN: framed text windows over the graphics screen. Showing a window
 * saves the screen block it covers; removing it puts the block back, so the
 * picture underneath comes back unchanged. The window keeps its own table of
 * the caller's line pointers, never the strings: each redraw shows what the
 * caller's strings hold then. Leans on the graphics layer's images. */
#include <climits>
#include <cstdlib>

#include "gfx.h"
#include "records.h"

int16_t winerror;

static int line_pitch(void)
{
    return textheight("M") + 3;
}

int16_t getlinesnb(const char *const *lines)
{
    int16_t n = 0;
    while (lines[n] != nullptr)
        n++;
    return n;
}

int16_t w_getsize(const char *const *lines, int16_t *mx, int16_t *my)
{
    /* int, not 16 bits: a long line or table must fail the fit test, not wrap */
    int h = line_pitch();
    int width = 0, height = 3;

    for (int i = 0; lines[i] != nullptr; i++) {
        int w = textwidth(lines[i]);
        if (w >= width)
            width = w;
        height += h;
    }
    width += 6;
    *mx = (int16_t)(width < SHRT_MAX ? width : SHRT_MAX);
    *my = (int16_t)(height < SHRT_MAX ? height : SHRT_MAX);
    return getmaxx() < width || getmaxy() < height ? 0 : 1;
}

WIN *w_create(int16_t xmin, int16_t ymin, const char *const *lines)
{
    int16_t width, height;

    winerror = 2;
    if (w_getsize(lines, &width, &height) == 0)
        return nullptr;
    if (xmin < 0 || ymin < 0)
        return nullptr;
    int xmax = xmin + width, ymax = ymin + height;
    if (getmaxx() < xmax || getmaxy() < ymax)
        return nullptr;

    winerror = 1;
    WIN *win = (WIN *)malloc(sizeof(WIN));
    if (win == nullptr)
        return nullptr;
    win->xmin = xmin;
    win->xmax = (int16_t)xmax;
    win->ymin = ymin;
    win->ymax = (int16_t)ymax;
    win->bitmap = nullptr;
    win->onscreen = 0;

    int n = getlinesnb(lines) + 1;
    win->lines = (const char **)malloc(n * sizeof(const char *));
    if (win->lines == nullptr) {
        free(win);
        return nullptr;
    }
    for (int i = 0; i < n; i++)
        win->lines[i] = lines[i];
    winerror = 0;
    return win;
}

int16_t w_show(WIN *win)
{
    if (win == nullptr) {
        winerror = 4;
        return 0;
    }
    if (win->onscreen) {
        winerror = 3;
        return 0;
    }
    /* the rectangle never changes, so a window shown again reuses its block */
    if (win->bitmap == nullptr) {
        win->bitmap = malloc(imagesize(win->xmin, win->ymin, win->xmax, win->ymax));
        if (win->bitmap == nullptr) {
            winerror = 1;
            return 0;
        }
    }
    getimage(win->xmin, win->ymin, win->xmax, win->ymax, win->bitmap);
    w_refresh(win);
    win->onscreen = 1;
    winerror = 0;
    return 1;
}

void w_refresh(WIN *win)
{
    struct viewporttype vp;
    getviewsettings(&vp);
    int h = line_pitch();

    bar(win->xmin, win->ymin, win->xmax, win->ymax);
    rectangle(win->xmin, win->ymin, win->xmax, win->ymax);
    /* clipping cuts a caller string that grew past the window's edge */
    setviewport(win->xmin, win->ymin, win->xmax, win->ymax, 1);
    for (int i = 0; win->lines[i] != nullptr; i++) {
        moveto(3, 3 + i * h);
        outtext(win->lines[i]);
    }
    setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
}

void w_remove(WIN *win)
{
    putimage(win->xmin, win->ymin, win->bitmap, COPY_PUT);
    win->onscreen = 0;
}

void w_close(WIN *win)
{
    if (win == nullptr)
        return;
    if (win->onscreen)
        w_remove(win);
    free(win->bitmap);
    free(win->lines);
    free(win);
}
