/* MARKER: the point-marker figures, their images captured once at start-up,
 * and the occupancy table that keeps two markers off one spot during one
 * drawing of the screen. Leans on gfx.h for lines and image operations.
 * LIMITS: five figures of up to 8 corners within 3 pixels of the point; a
 * spot is a 2 x 2 block, and a 32 x 32 cell keeps 8 spots, after which
 * markers in it may overlap. An image is put once on a pixel of the screen
 * between two markers_clear calls: a page is drawn in the images' colour,
 * so OR-ing the image there again would change nothing. */
#include <cstdlib>
#include <cstring>

#include "gfx.h"
#include "records.h"

enum { START_DX = -3 };  /* the pen's start, left of the point */
enum { END = 10 };       /* a dx of END or more ends a figure */
enum { IMAGE_HALF = 8 }; /* images are 17 x 17, centred on the figure */
enum { CELL_SLOTS = 8 };
enum { FIGURES = 5, SPOTS_W = 640, SPOTS_H = 480 }; /* the screen's pixels */

static int16_t marker_at_pos(int16_t x, int16_t y, bool *recorded);
static void put_marker_image(int16_t x, int16_t y, int16_t mark);
static bool image_stands(int16_t x, int16_t y, int16_t mark);

/* 32 x 16 cells of 32 x 32 pixels, 8 one-byte slots each */
static uint8_t mark_[4096];
static_assert(sizeof mark_ == 32 * 16 * CELL_SLOTS);

/* where each figure's image was put since markers_clear on a spot that the
 * occupancy table does not record, a bit a pixel of the screen; the
 * viewport it was put in; whether any bit is set */
static uint8_t put_[FIGURES][SPOTS_H][SPOTS_W / 8];
static struct viewporttype put_view;
static bool put_used;

/* Each figure is one pen path: from (START_DX, 0) to each corner in turn
 * (dx, dy from the point); a closed figure ends where it starts. */
SHAPE markers[6] = {
    {{0, -3, 3, 0, 0, 3, -3, 0, END, 0}, nullptr},                   /* diamond */
    {{-3, -3, 3, -3, 3, 3, -3, 3, -3, 0, END, 0}, nullptr},          /* square */
    {{-2, -3, 2, -3, 3, 0, 2, 3, -2, 3, -3, 0, END, 0}, nullptr},    /* hexagon */
    {{3, 0, 0, 0, 0, -3, 0, 3, 0, 0, 3, 0, -3, 0, END, 0}, nullptr}, /* plus */
    {{0, -3, 3, 0, 0, 3, -3, 0, 3, 0, 0, -3, 0, 3, -3, 0}, nullptr}, /* diamond and plus */
    {{END, 0}, nullptr},                                             /* end of table */
};
static_assert(sizeof markers / sizeof markers[0] == 6);

int16_t mark_nb;

void marker_draw(int16_t xm, int16_t ym, int16_t nb)
{
    if (nb < 0 || nb >= (int16_t)(sizeof markers / sizeof markers[0]))
        return;
    const int8_t *p = markers[nb].points;

    moveto(xm + START_DX, ym);
    for (int i = 0; i < 16 && p[i] < END; i += 2)
        lineto(xm + p[i], ym + p[i + 1]);
}

void markers_init(void)
{
    unsigned size =
        imagesize(100 - IMAGE_HALF, 100 - IMAGE_HALF, 100 + IMAGE_HALF, 100 + IMAGE_HALF);

    while (markers[mark_nb].points[0] != END) {
        cleardevice();
        marker_draw(100, 100, mark_nb);
        markers[mark_nb].bitmap = malloc(size);
        if (!markers[mark_nb].bitmap)
            return; /* fewer markers; the legend draws figures without images */
        getimage(100 - IMAGE_HALF, 100 - IMAGE_HALF, 100 + IMAGE_HALF, 100 + IMAGE_HALF,
                 markers[mark_nb].bitmap);
        mark_nb++;
    }
}

int16_t print_marker(int16_t x, int16_t y, int16_t marker)
{
    if (marker > mark_nb || marker < 1)
        return 0;
    bool recorded;
    if (marker_at_pos(x, y, &recorded))
        return 0;
    /* a recorded spot is refused from now on: only the others come again */
    if (recorded || !image_stands(x, y, marker - 1))
        put_marker_image(x, y, marker - 1);
    return 1;
}

void markers_clear(void)
{
    memset(mark_, 0, sizeof mark_);
    if (put_used)
        memset(put_, 0, sizeof put_);
    put_used = false;
}

/* Tests and records at once whether figure mark's image was put at (x, y)
 * of the current viewport; a spot off the screen counts as new. A change
 * of viewport (another clip) starts the record anew. A curve of millions of
 * points tries a marker again and again at the spots a full cell lets
 * through. */
static bool image_stands(int16_t x, int16_t y, int16_t mark)
{
    struct viewporttype v;
    getviewsettings(&v);
    if (v.left != put_view.left || v.top != put_view.top || v.right != put_view.right ||
        v.bottom != put_view.bottom || v.clip != put_view.clip) {
        if (put_used)
            memset(put_, 0, sizeof put_);
        put_used = false;
        put_view = v;
    }
    const long ax = (long)v.left + x, ay = (long)v.top + y;
    if (mark >= FIGURES || ax < 0 || ay < 0 || ax >= SPOTS_W || ay >= SPOTS_H)
        return false;
    uint8_t *bits = &put_[mark][ay][ax / 8];
    const uint8_t bit = (uint8_t)(1 << (ax % 8));
    const bool stands = *bits & bit;
    *bits |= bit;
    put_used = true;
    return stands;
}

/* OR leaves the screen as it was wherever the image holds background 0 */
static void put_marker_image(int16_t x, int16_t y, int16_t mark)
{
    putimage(x - IMAGE_HALF, y - IMAGE_HALF, markers[mark].bitmap, OR_PUT);
}

/* Tests and records at once. Coordinates wrap onto the table (the shifts are
 * arithmetic), so far-apart spots may share a slot. Code 0 means a free slot,
 * so the block that codes as 0 is never recorded; a full cell records nothing
 * more and lets every further marker through. recorded: the spot was free
 * and is now taken. */
static int16_t marker_at_pos(int16_t x, int16_t y, bool *recorded)
{
    uint8_t val = (uint8_t)((((x >> 1) & 15) << 4) | ((y >> 1) & 15));
    *recorded = false;
    if (val == 0)
        return 0;

    uint8_t *slot = &mark_[((x >> 5) & 31) * 128 + ((y >> 5) & 15) * CELL_SLOTS];
    for (int i = 0; i < CELL_SLOTS; i++) {
        if (slot[i] == 0) {
            slot[i] = val;
            *recorded = true;
            return 0;
        }
        if (slot[i] == val)
            return 1;
    }
    return 0;
}
