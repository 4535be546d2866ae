/* DESEN: graphics start-up, the main loop with paper switching, F2's
 * picture of the screen, and the axis settings dialog. Leans on PLOT to draw
 * pages, MARKER for the marker bookkeeping, MENU for the hot keys, WATCH for
 * the wait in the main menu and MINIWIN/GRAPHIN for the dialog.
 * The dialog writes and reads its numbers in the data files' grammar, never
 * in the locale's. */
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "decimal.h"
#include "gfx.h"
#include "records.h"

int16_t xfmin, xfmax, yfmin, yfmax;

static int16_t nrg;
static int16_t papers_nb;

/* the largest count the dialog's two-character field shows whole */
#define MAX_INTERVALS 99

static ITEM main_items[] = {
    {'C', gr_cursor},
    {KEY_LEFT, gr_prin_l},
    {KEY_CTRL_LEFT, gr_prin_l},
    {KEY_RIGHT, gr_prin_r},
    {KEY_CTRL_RIGHT, gr_prin_r},
    {'X', gr_x_lim},
    {'Y', gr_y_lim},
    {'R', gr_reread},
    {KEY_F2, gr_save},
    {-1, nullptr},
};
static_assert(sizeof main_items / sizeof main_items[0] == 10);

static MENU main_menu = {
    {"       Axa (X)    Axa (Y)    <- -> Schimba grafic   (C)ursor  (ESC) End", " "},
    main_items,
    25,
};

/* the dialog's rows; fields start at the columns of _xpos */
enum { ROW_MIN, ROW_MAX, ROW_AUTO, ROW_INT, ROW_TYPE, ROW_END, ROWS };

static const char *xlines[] = {
    "xmin=             ",
    "xmax=             ",
    "   auto scalare   ",
    "numar intervale=  ",
    "tip (lin/log)=    ",
    "     terminat     ",
    nullptr,
};
static_assert(sizeof xlines / sizeof xlines[0] == ROWS + 1);

static const char *ylines[] = {
    "ymin=             ",
    "ymax=             ",
    "   auto scalare   ",
    "nr. intervale=    ",
    "tip (lin/log)=    ",
    "     terminat",
    nullptr,
};
static_assert(sizeof ylines / sizeof ylines[0] == ROWS + 1);

static const int16_t _xpos[ROWS] = {5, 5, 0, 16, 14, 0};

/* where Up and Down (or Enter) lead from each row */
static const int16_t row_up[ROWS] = {ROW_END, ROW_MIN, ROW_MAX, ROW_MAX, ROW_INT, ROW_TYPE};
static const int16_t row_down[ROWS] = {ROW_MAX, ROW_AUTO, ROW_INT, ROW_TYPE, ROW_END, ROW_MIN};

#define FIELD_CHARS 18
#define EDIT_BUFLEN 80
#define SHOTS_MAX 999 /* curbo-001.png to curbo-999.png */

static void write_value(char *buffer, int16_t row, double min, double max, int16_t nr_int,
                        int16_t tip);
static void read_value(const char *buffer, int16_t row, double *min, double *max, int16_t *nr_int,
                       int16_t *tip);
static void read_double(const char *text, double *value);
static int16_t axis_dialog(const char *const *lines, double *zmin, double *zmax, int16_t *nr_int,
                           TRANSFORM *transform, TRANSFORM *transforminv, double imin, double imax,
                           void (*fit)(int16_t));

void gr_init(void)
{
    int gdriver = DETECT, gmode = 0;

    detectgraph(&gdriver, &gmode);
    if (registerbgidriver(EGAVGA_driver) < 0)
        exit(1);
    initgraph(&gdriver, &gmode, "");
    int err = graphresult();
    if (err != grOk) {
        printf("%s", grapherrormsg(err));
        exit(1);
    }
    xfmin = 80;
    xfmax = getmaxx() - 26;
    yfmin = 10;
    yfmax = getmaxy() - 70;
    setfillstyle(EMPTY_FILL, 0);
}

void gr_clear(void)
{
    cleardevice();
    markers_clear();
}

void desen(int16_t _nrg)
{
    nrg = papers_nb = _nrg;
    gr_init();
    markers_init();
    menu_wait(&main_menu, watch_wait);
    do {
        if (regen_flag == 1)
            gr_clear();
        gr_doit(nrg, actpaper);
        menu_show(&main_menu);
    } while (keyboard(&main_menu) != 0);
}

int16_t gr_prin_l(void)
{
    papers[actpaper].show_axe = 0;
    actpaper = actpaper == 0 ? (int16_t)(papers_nb - 1) : (int16_t)(actpaper - 1);
    papers[actpaper].show_axe = 1;
    regen_flag = 0;
    return 0;
}

int16_t gr_prin_r(void)
{
    papers[actpaper].show_axe = 0;
    actpaper = (int16_t)(actpaper + 1);
    if (actpaper == papers_nb)
        actpaper = 0;
    papers[actpaper].show_axe = 1;
    regen_flag = 0;
    return 0;
}

/* F2: the screen as it stands, without the note the key took away, to the
 * first free curbo-NNN.png of the current folder. O_EXCL never writes over
 * a file or through a link that is there; a picture that could not be
 * written whole is taken away again. The note says what happened; the page
 * needs no redraw. */
int16_t gr_save(void)
{
    char name[32], note[MENU_NOTE_LEN];
    int fd = -1, n;

    for (n = 1; n <= SHOTS_MAX; n++) {
        snprintf(name, sizeof name, "curbo-%03d.png", n);
        fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (n > SHOTS_MAX) {
        snprintf(note, sizeof note, "nici un nume liber: curbo-001.png .. curbo-%03d.png exista",
                 SHOTS_MAX);
    } else if (fd < 0) {
        snprintf(note, sizeof note, "%s: %s", name, strerror(errno));
    } else {
        FILE *out = fdopen(fd, "wb");
        bool ok = out != nullptr && screen_png(out) == 0;
        int err = errno;
        if (out == nullptr)
            close(fd);
        else if (fclose(out) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok) {
            snprintf(note, sizeof note, "am scris %s", name);
        } else {
            unlink(name);
            snprintf(note, sizeof note, "%s: %s", name, strerror(err));
        }
    }
    menu_note(note);
    return 1;
}

int16_t gr_x_lim(void)
{
    paperstrc *p = &papers[actpaper];
    const grstrc *g = &graphs[p->on_screen];
    return axis_dialog(xlines, &p->xzmin, &p->xzmax, &p->nr_int_x, &p->x_transform,
                       &p->x_transforminv, g->xmin, g->xmax, fit_paper_x);
}

int16_t gr_y_lim(void)
{
    paperstrc *p = &papers[actpaper];
    const grstrc *g = &graphs[p->on_screen];
    return axis_dialog(ylines, &p->yzmin, &p->yzmax, &p->nr_int_y, &p->y_transform,
                       &p->y_transforminv, g->ymin, g->ymax, fit_paper_y);
}

/* The twin dialogs: edit copies, store them only when confirmed. */
static int16_t axis_dialog(const char *const *lines, double *zmin, double *zmax, int16_t *nr_int,
                           TRANSFORM *transform, TRANSFORM *transforminv, double imin, double imax,
                           void (*fit)(int16_t))
{
    double min = *zmin, max = *zmax;
    int16_t intervals = *nr_int;
    int16_t tip = scale_of(*transform);

    WIN *win = w_create(100, 100, lines);
    if (win == nullptr) {
        closegraph();
        fprintf(stderr, "Internal error 110:%d", winerror);
        exit(1);
    }
    w_show(win);
    int16_t result = xy_edit(100, 100, &min, imin, &max, imax, &intervals, &tip, 0);
    w_close(win);
    if (result != 0)
        return 0;

    if (min < max) {
        *zmin = min;
        *zmax = max;
    } else {
        fit(actpaper);
    }
    *nr_int = intervals >= 2 ? intervals : 4;
    *transform = scales[tip].to;
    *transforminv = scales[tip].back;
    return 0;
}

/* The dialog's rows in turn: operation 0 edits them, operation 1 is a
 * redraw pass that shows every row as the values now stand. Only gr_gets
 * draws a field, so the pass pushes back an Enter before each one: gr_gets
 * draws the text and returns at once, as if it were confirmed unchanged,
 * and the Enter moves on to the next row down; the auto row is stepped over
 * and the end row ends the pass. The edit runs a pass at the start, after
 * each field (a value shows as it was read: "1e3" as "1000", a text that is
 * no value as the value kept) and after auto scaling. */
int16_t xy_edit(int16_t wx, int16_t wy, double *min, double imin, double *max, double imax,
                int16_t *nr_int, int16_t *tip, int16_t operation)
{
    int charw = textwidth("M");
    int charh = textheight("H");
    char buffer[EDIT_BUFLEN];
    int16_t lastkey = 0;

    if (operation == 0)
        xy_edit(wx, wy, min, imin, max, imax, nr_int, tip, 1);

    int16_t row = ROW_MIN;
    for (;;) {
        int fx = wx + 3 + _xpos[row] * charw;
        int fy = wy + (row + 1) * (charh + 3);

        if (row != ROW_AUTO && row != ROW_END) {
            moveto(fx, fy);
            write_value(buffer, row, *min, *max, *nr_int, *tip);
            if (operation == 1)
                ungetch(KEY_ENTER); /* the redraw pass: shown, not edited */
            if (gr_gets(buffer, EDIT_BUFLEN, (int16_t)((FIELD_CHARS - _xpos[row]) * charw),
                        &lastkey) == -1)
                return -1;
            read_value(buffer, row, min, max, nr_int, tip);
            if (operation == 0)
                xy_edit(wx, wy, min, imin, max, imax, nr_int, tip, 1);
            row = lastkey == KEY_UP ? row_up[row] : row_down[row];
            continue;
        }

        int16_t key;
        do {
            setwritemode(XOR_PUT);
            moveto(fx, fy);
            linerel(FIELD_CHARS * charw, 0);
            if (operation == 0) {
                key = x_getch();
            } else if (row == ROW_AUTO) {
                key = KEY_DOWN;
            } else {
                ungetch(KEY_ENTER); /* the end row: the redraw pass is over */
                key = x_getch();
            }
            moveto(fx, fy);
            linerel(FIELD_CHARS * charw, 0);
            setwritemode(COPY_PUT);
        } while (key != KEY_UP && key != KEY_DOWN && key != KEY_ENTER && key != KEY_ESC);

        if (key == KEY_ESC)
            return -1;
        if (key == KEY_UP) {
            row = row_up[row];
        } else if (key == KEY_DOWN) {
            row = row_down[row];
        } else if (row == ROW_END) {
            return 0;
        } else {
            *min = imin;
            *max = imax;
            xy_edit(wx, wy, min, imin, max, imax, nr_int, tip, 1);
            row = ROW_INT;
        }
    }
}

/* "%lg" and "%d" as the C locale writes them */
static void write_value(char *buffer, int16_t row, double min, double max, int16_t nr_int,
                        int16_t tip)
{
    std::to_chars_result r;

    switch (row) {
    case ROW_MIN:
    case ROW_MAX:
        format_double(buffer, EDIT_BUFLEN, row == ROW_MIN ? min : max, DIALOG_DIGITS);
        break;
    case ROW_INT:
        r = std::to_chars(buffer, buffer + EDIT_BUFLEN - 1, nr_int);
        *r.ptr = '\0';
        break;
    default:
        strcpy(buffer, scales[tip].name);
        break;
    }
}

static void read_value(const char *buffer, int16_t row, double *min, double *max, int16_t *nr_int,
                       int16_t *tip)
{
    switch (row) {
    case ROW_MIN:
        read_double(buffer, min);
        break;
    case ROW_MAX:
        read_double(buffer, max);
        break;
    case ROW_INT: {
        char *end;
        long v = strtol(buffer, &end, 10);
        if (end != buffer)
            *nr_int = (int16_t)(v > MAX_INTERVALS ? MAX_INTERVALS : v < SHRT_MIN ? SHRT_MIN : v);
        break;
    }
    default:
        for (int16_t s = 0; s < SCALES_NB; s++)
            if (strcmp(buffer, scales[s].name) == 0)
                *tip = s;
        break;
    }
}

/* A text reads as a value when, after white space, a number of the data
 * files' grammar starts it; infinity and NaN are no values of a range. */
static void read_double(const char *text, double *value)
{
    while (isspace((unsigned char)*text))
        text++;
    const char *p = text;
    if (*p == '+' || *p == '-')
        p++;
    if (*p == '.')
        p++;
    if (!isdigit((unsigned char)*p))
        return;
    double v = decimal_prefix(text);
    if (std::isfinite(v))
        *value = v;
}
