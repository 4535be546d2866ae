/* curbo: the records every viewer module shares.
 *
 * All data lives in fixed tables for the whole run. Integers are 16 bits as
 * the file format and the screen layout were designed around; pixel offsets
 * of far-off points are the one place that needs a wider type (FRAMEMAP).
 * Each module's exported routines are listed under its name.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

#define MAXGRAPHS 5
#define MAXPOINTS 400

typedef double (*TRANSFORM)(double coord);

/* The extremes of a graph with no points: the wrong way round, beyond
 * any value a file gives, so that the first point read sets all four. */
#define EMPTY_GRAPH_MIN 1e238
#define EMPTY_GRAPH_MAX (-1e238)

/* one loaded data file */
typedef struct {
    int32_t points_nb; /* a whole result file fits, not only MAXPOINTS */
    char name[30];
    double *x;
    double *y;
    double xmin;
    double xmax;
    double ymin;
    double ymax;
} grstrc;

/* The range, grid, scale and marker one graph is drawn with. RECORDS'
 * complete_data sets the fields at start; the notes say which modules change
 * a field later (write) and which go by it (read). CURSOR reads the window
 * and the transforms through PLOT's frame_map. */
typedef struct {
    int16_t on_screen; /* the graph drawn; read by PLOT, DESEN, CURSOR */
    int16_t axe_x;     /* columns from the frame's left to the y axis line; read by PLOT */
    int16_t axe_y;     /* rows from the frame's top to the x axis line; read by PLOT */
    int16_t nr_int_x;  /* tick intervals: written by DESEN's dialog, read by PLOT, WATCH */
    int16_t nr_int_y;
    uint8_t show_axe; /* the active paper's axes and labels: moved by DESEN, read by PLOT */
    uint8_t transp;   /* set and read by none: stays 0, as the tables start */
    uint8_t marker;   /* the figure, 1 to mark_nb; read by PLOT (curve and legend) */
    /* the window: written by DESEN's dialog and by the fit rule (fit_paper_x,
     * fit_paper_y), which the dialog given no range and WATCH on a reload
     * it follows take; read by PLOT, CURSOR and WATCH */
    double xzmin;
    double xzmax;
    double yzmin;
    /* lin or log: written by DESEN's dialog; read by PLOT, CURSOR and
     * WATCH, the inverses by PLOT alone (for the tick labels) */
    TRANSFORM x_transform;
    TRANSFORM x_transforminv;
    TRANSFORM y_transform;
    TRANSFORM y_transforminv;
    double yzmax; /* with the window above */
} paperstrc;

/* The scales an axis takes: the name the dialog shows and reads, the
 * transform and its inverse (for the tick labels). The dialog stores a
 * scale as its row. */
enum { SCALE_LIN, SCALE_LOG, SCALES_NB };
typedef struct {
    const char *name;
    TRANSFORM to;
    TRANSFORM back;
} SCALE;

/* the settings complete_data starts every axis with; WATCH tells by them an
 * axis that the user left alone */
typedef struct {
    int16_t nr_int;
    int16_t scale; /* a row of scales */
} AXIS_START;

extern const SCALE scales[SCALES_NB];
extern const AXIS_START axis_start;
extern grstrc graphs[MAXGRAPHS];
extern paperstrc papers[MAXGRAPHS];
extern int16_t actpaper;
extern int16_t regen_flag;
extern int16_t xfmin, xfmax, yfmin, yfmax;

/* pop-up text window */
typedef struct {
    int8_t onscreen;
    int16_t xmin;
    int16_t xmax;
    int16_t ymin;
    int16_t ymax;
    const char **lines;
    void *bitmap;
} WIN;

extern int16_t winerror;

/* menu bar and hot keys */
typedef int16_t (*ACTION)(void);

typedef struct {
    int16_t hot_key;
    ACTION run;
} ITEM;

typedef struct {
    char lines[2][80];
    ITEM *items;
    int16_t dy;
} MENU;

/* point marker figure */
typedef struct {
    int8_t points[16];
    void *bitmap;
} SHAPE;

/* The frame mapping of one paper: data value -> pixel offset from the frame's
 * top-left corner. Offsets are 32-bit so that points far outside a zoomed
 * window keep their true place; they saturate instead of overflowing. */
typedef struct {
    TRANSFORM x_transform;
    TRANSFORM y_transform;
    double x0, x1, y0, y1; /* the zoom window in scale coordinates */
    double dxz, dyz;       /* pixels per scale unit */
} FRAMEMAP;

/* The point rows of a graph on the heap: room for size points, 16 bytes
 * each. A graph's x and y are its rows; a read fills rows of its own and
 * hands them over once it succeeded. */
typedef struct {
    double *x;
    double *y;
    int32_t size;
} POINTS;

/* What a read found: the points held (those before it included), their
 * extremes when there is any, where the bytes of the last one end, and
 * whether the file holds a point beyond the limit. */
typedef struct {
    int32_t nb;
    double xmin, xmax, ymin, ymax;
    off_t end;
    bool more;
    int err; /* errno of a failed read */
} SCAN;

/* how a read of the points ended */
enum read_end { READ_OK, READ_UNFINISHED, READ_LONG, READ_ERROR, READ_MEMORY };

/* RECORDS: the tables above and their set-up at start */
void init_data(void);
void complete_data(int16_t nrg, char **names);
void copy_name(char *field, size_t size, const char *name, const char *const *others,
               int others_nb);
/* a paper's window on one axis is its graph's extremes */
void fit_paper_x(int16_t paper);
void fit_paper_y(int16_t paper);
/* the row of scales that holds the transform, SCALE_LIN for none */
int16_t scale_of(TRANSFORM transform);
int16_t rows_resize(POINTS *rows, int32_t n); /* room for exactly n; -1 if memory is short */
POINTS *graph_rows(int16_t g);                /* graph g's own; graph_bind(g) after a resize */
void graph_bind(int16_t g);
void graph_take(int16_t g, POINTS *rows); /* rows become graph g's, its old ones go to rows */

/* FILER */
#define TOKEN_MAX 24
extern int32_t points_limit; /* points read of a file: MAXPOINTS, or what --points says */
int fileR(int16_t nrgc, const char *fileN);
const char *fileR_reason(void); /* why the last fileR failed, "" if it read */
/* the watch's read: loaded, then taken or dropped; a file that only grew
 * since graph g read it is read from where that read ended, unless whole */
int fileR_load(int16_t nrgc, const char *fileN, bool whole);
/* fileR_load in two steps: fileR_open opens and stats the file and tells
 * the read to come: -1 failed, 0 the file whole into rows of its own, 1 an
 * append into the graph's rows. A whole read's fileR_read may run on
 * another thread while the caller goes on without FILER and without
 * changing the graph; an append is read on the caller's thread. */
int fileR_open(int16_t nrgc, const char *fileN, bool whole);
int fileR_read(void);
/* the read loaded becomes the graph's; the rows a whole read replaced go to
 * old, for the caller to free, or are freed here when old is null */
void fileR_take(POINTS *old);
void fileR_drop(void);
/* the reader of the file format, on a descriptor from scan->end to the end
 * of the file; the points go to rows from scan->nb on, at most points_limit */
enum read_end plain_read(int fd, POINTS *rows, SCAN *scan);

/* PARTS: work(t, k) for k from 0 to n - 1 on up to threads threads
 * (at most MAX_THREADS), this one the first (t the thread's number, 0
 * here): each thread takes the next k left, and what no thread could be
 * started for is left to the others */
#define MAX_THREADS 16
int16_t usable_processors(void);
void on_threads(int threads, int n, const std::function<void(int t, int k)> &work);

/* FASTREAD: the same reading on several threads, for large files: the
 * bytes from scan->end to size (the file's) on threads threads, 1 to
 * FAST_PARTS, that share its parts; fast_parts tells how many threads are
 * worth starting */
#define FAST_PARTS MAX_THREADS
int16_t fast_parts(off_t bytes);
enum read_end fast_read(int fd, off_t size, int16_t threads, POINTS *rows, SCAN *scan);

/* DESEN: main loop, paper switching, axis dialog */
void desen(int16_t _nrg);
void gr_init(void);
void gr_clear(void);
int16_t gr_prin_l(void);
int16_t gr_prin_r(void);
int16_t gr_save(void);
int16_t gr_x_lim(void);
int16_t gr_y_lim(void);
int16_t xy_edit(int16_t wx, int16_t wy, double *min, double imin, double *max, double imax,
                int16_t *nr_int, int16_t *tip, int16_t operation);

/* WATCH: live reload and R */
void watch_start(int16_t nrg, char *const *names);
/* no watches from watch_start on: for curbo-shot, whose keys are all queued
 * before it starts, so no change could show between them, and a process
 * that closes an inotify descriptor waits for the kernel to let go of it */
void watch_off(void);
void watch_stop(void); /* a read under way on the reader's thread is waited for and dropped */
int16_t watch_wait(void);
int16_t gr_reread(void);
int16_t watch_touches(uint32_t mask, const char *event_name, const char *base);
int16_t axis_follows(double zmin, double zmax, int16_t nr_int, TRANSFORM transform, double gmin,
                     double gmax);

/* CURSOR */
int16_t gr_cursor(void);

/* PLOT: transforms, frame mapping, page drawing */
double normal(double coord);
double ash10(double coord);
double ash10inv(double coord);
void frame_map(const paperstrc *paper, FRAMEMAP *map);
int32_t map_column(const FRAMEMAP *map, double x);
int32_t map_row(const FRAMEMAP *map, double y);
int16_t curve_rises(const grstrc *graph);
/* one segment between two data points as the curves are drawn, in the
 * frame's viewport: a curve's picture is that of all its segments */
void curve_segment(const FRAMEMAP *map, double xa, double ya, double xb, double yb);
void gr_doit(int16_t papers_nb, int16_t actpaper);
void graph_names(int16_t papers_nb, int16_t actpaper);

/* GRAPHOUT */
/* the digits the axis dialog shows a window's end with; WATCH compares
 * the ends as the dialog shows them */
#define DIALOG_DIGITS 6
void print_int(int16_t val);
/* %g with 1 to 32 significant digits, always with a '.', whatever the locale */
void format_double(char *text, size_t size, double val, int16_t digits);
void print_double(double val, int16_t len);
void gprintf(int16_t x, int16_t y, const char *format, ...);

/* MARKER */
extern SHAPE markers[6];
extern int16_t mark_nb;
void markers_init(void);
void marker_draw(int16_t xm, int16_t ym, int16_t nb);
int16_t print_marker(int16_t x, int16_t y, int16_t marker);
void markers_clear(void);

/* MINIWIN */
int16_t getlinesnb(const char *const *lines);
int16_t w_getsize(const char *const *lines, int16_t *mx, int16_t *my);
WIN *w_create(int16_t xmin, int16_t ymin, const char *const *lines);
int16_t w_show(WIN *win);
void w_refresh(WIN *win);
void w_remove(WIN *win);
void w_close(WIN *win);

/* MENU */
#define MENU_NOTE_LEN 80
void menu_show(MENU *menu);
int16_t keyboard(MENU *curr_menu);
/* keyboard(menu) calls wait before each key: 1 once a key is waiting, 0 to
 * have the caller redraw (keyboard then returns 1) */
void menu_wait(MENU *menu, ACTION wait);
/* a line in the bar's second line until the next key; "" takes it away */
void menu_note(const char *text);
const char *menu_noted(void);

/* GRAPHIN and ARROWS */
int16_t gr_gets(char *buffer, int16_t buflen, int16_t screenlen, int16_t *lastkey);
int16_t x_getch(void);
