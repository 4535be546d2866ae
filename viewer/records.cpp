/* RECORDS: the tables every module shares (records.h) and their set-up at
 * start. The entry fills them through FILER and the routines here; the
 * modules read and write them; nothing here calls a module. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "records.h"

grstrc graphs[MAXGRAPHS];
paperstrc papers[MAXGRAPHS];
int16_t actpaper;
int16_t regen_flag = 1;
const SCALE scales[SCALES_NB] = {
    {"lin", normal, normal},
    {"log", ash10, ash10inv},
};
const AXIS_START axis_start = {4, SCALE_LIN};

static POINTS held[MAXGRAPHS]; /* the rows each graph is bound to */

/* Each graph starts with room for MAXPOINTS, as a fixed table would give. */
void init_data(void)
{
    for (int16_t i = 0; i < MAXGRAPHS; i++) {
        if (held[i].size < MAXPOINTS && rows_resize(&held[i], MAXPOINTS) != 0) {
            perror("curbo");
            exit(1);
        }
        graph_bind(i);
    }
}

/* realloc keeps the points below n; a large block grows without a copy */
int16_t rows_resize(POINTS *rows, int32_t n)
{
    if (n == 0) {
        free(rows->x);
        free(rows->y);
        *rows = {};
        return 0;
    }
    double *x = (double *)realloc(rows->x, (size_t)n * sizeof *x);
    if (x == nullptr)
        return -1;
    rows->x = x;
    double *y = (double *)realloc(rows->y, (size_t)n * sizeof *y);
    if (y == nullptr) {
        if (n < rows->size)
            rows->size = n; /* x is already the shorter */
        return -1;
    }
    rows->y = y;
    rows->size = n;
    return 0;
}

POINTS *graph_rows(int16_t g)
{
    return &held[g];
}

void graph_bind(int16_t g)
{
    graphs[g].x = held[g].x;
    graphs[g].y = held[g].y;
}

void graph_take(int16_t g, POINTS *rows)
{
    std::swap(held[g], *rows);
    graph_bind(g);
}

#define MARK "..."
#define MARK_LEN (sizeof MARK - 1)

static void cut_from(char *field, size_t size, const char *name, size_t from);

/* name cut to size - 1 characters around its byte from: "..." where text is
 * left out, the end kept whenever from lies in it */
static void cut_from(char *field, size_t size, const char *name, size_t from)
{
    const size_t len = strlen(name), room = size - 1;
    if (len <= room) {
        memcpy(field, name, len + 1);
    } else if (from >= len - (room - MARK_LEN)) {
        memcpy(field, MARK, MARK_LEN);
        memcpy(field + MARK_LEN, name + len - (room - MARK_LEN), room - MARK_LEN + 1);
    } else if (from == 0) {
        memcpy(field, name, room - MARK_LEN);
        memcpy(field + room - MARK_LEN, MARK, MARK_LEN + 1);
    } else {
        memcpy(field, MARK, MARK_LEN);
        memcpy(field + MARK_LEN, name + from, room - 2 * MARK_LEN);
        memcpy(field + room - MARK_LEN, MARK, MARK_LEN + 1);
    }
}

/* A long path is told apart by its end, so that is what the field keeps;
 * unless another of the names would be cut to the same text: then the cut
 * keeps the first byte where they differ. */
void copy_name(char *field, size_t size, const char *name, const char *const *others, int others_nb)
{
    const size_t len = strlen(name);
    char mine[sizeof grstrc::name], theirs[sizeof grstrc::name];
    size_t from = len;

    size = size < sizeof mine ? size : sizeof mine;
    cut_from(mine, size, name, len);
    for (int j = 0; j < others_nb; j++) {
        if (strcmp(others[j], name) == 0)
            continue; /* itself, or a twin nothing tells apart */
        cut_from(theirs, size, others[j], strlen(others[j]));
        if (strcmp(mine, theirs) != 0)
            continue;
        size_t d = 0;
        while (name[d] == others[j][d])
            d++;
        from = d < from ? d : from;
    }
    cut_from(field, size, name, from);
}

void fit_paper_x(int16_t paper)
{
    const grstrc *g = &graphs[papers[paper].on_screen];
    papers[paper].xzmin = g->xmin;
    papers[paper].xzmax = g->xmax;
}

void fit_paper_y(int16_t paper)
{
    const grstrc *g = &graphs[papers[paper].on_screen];
    papers[paper].yzmin = g->ymin;
    papers[paper].yzmax = g->ymax;
}

int16_t scale_of(TRANSFORM transform)
{
    for (int16_t s = 0; s < SCALES_NB; s++)
        if (scales[s].to == transform)
            return s;
    return SCALE_LIN;
}

void complete_data(int16_t nrg, char **names)
{
    for (int16_t i = 0; i < nrg; i++) {
        paperstrc *p = &papers[i];

        copy_name(graphs[i].name, sizeof graphs[i].name, names[i], names, nrg);
        p->on_screen = i;
        p->show_axe = 0;
        p->axe_x = 0;
        p->axe_y = 0;
        p->marker = (uint8_t)(i + 1);
        fit_paper_x(i);
        fit_paper_y(i);
        p->x_transform = p->y_transform = scales[axis_start.scale].to;
        p->x_transforminv = p->y_transforminv = scales[axis_start.scale].back;
        p->nr_int_x = p->nr_int_y = axis_start.nr_int;
    }
    papers[0].show_axe = 1;
}
