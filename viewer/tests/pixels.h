/* Screen comparisons for the picture tests: a copy of the headless screen,
 * and checks that name the first pixel that differs with both colours. */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gfx.h"
#include "headless.h"

struct Snapshot {
    std::vector<int> px;

    Snapshot() : px(640 * 480)
    {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                px[y * 640 + x] = headless_pixel(x, y);
    }
    int at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= 640 || y >= 480 ? -1 : px[y * 640 + x];
    }
};

inline std::string pixel_diff(int x, int y, int want, int got)
{
    char msg[96];
    snprintf(msg, sizeof msg, "pixel (%d, %d): expected colour %d, got %d", x, y, want, got);
    return msg;
}

/* How many pixels of the screen differ from the snapshot; the first eight are
 * named in *first, a line each. */
inline int screen_diff(const Snapshot &want, std::string *first)
{
    int differ = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (headless_pixel(x, y) != want.at(x, y) && differ++ < 8)
                *first += "\n  " + pixel_diff(x, y, want.at(x, y), headless_pixel(x, y));
    return differ;
}

/* "" when the screen equals the snapshot inside the box (corners included) */
inline std::string box_diff(const Snapshot &want, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (headless_pixel(x, y) != want.at(x, y))
                return pixel_diff(x, y, want.at(x, y), headless_pixel(x, y));
    return "";
}

/* "" when the snapshot holds exactly `text` in the 8 x 8 font in `color` on
 * `bk` with its top-left corner at (x, y), and nothing else within `border`
 * pixels around it. The reference is drawn in place and the box is then
 * put back as the snapshot has it. */
inline std::string text_diff(const Snapshot &shot, int x, int y, const char *text,
                             int color = WHITE, int bk = BLACK, int border = 1)
{
    struct viewporttype vp;
    struct fillsettingstype fs;
    getviewsettings(&vp);
    getfillsettings(&fs);
    int old_color = getcolor();
    int x0 = x - border, y0 = y - border, x1 = x + textwidth(text) - 1 + border,
        y1 = y + 7 + border;

    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    setfillstyle(SOLID_FILL, bk);
    bar(x0, y0, x1, y1);
    setcolor(color);
    outtextxy(x, y, text);
    std::string diff;
    for (int py = y0; py <= y1 && diff.empty(); py++)
        for (int px = x0; px <= x1 && diff.empty(); px++)
            if (headless_pixel(px, py) >= 0 && shot.at(px, py) != headless_pixel(px, py))
                diff = "text \"" + std::string(text) +
                       "\": " + pixel_diff(px, py, headless_pixel(px, py), shot.at(px, py));
    for (int py = y0; py <= y1; py++)
        for (int px = x0; px <= x1; px++)
            if (shot.at(px, py) >= 0)
                putpixel(px, py, shot.at(px, py));
    setcolor(old_color);
    setfillstyle(fs.pattern, fs.color);
    setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
    return diff;
}
