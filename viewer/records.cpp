/* RECORDS: the tables every module shares (curbo.h) and their set-up at
 * start. The entry fills them through FILER and the routines here; the
 * modules read and write them; nothing here calls a module. */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curbo.h"

grstrc graphs[MAXGRAPHS];
paperstrc papers[MAXGRAPHS];
int16_t actpaper;
int16_t regen_flag = 1;
const AXIS_START axis_start = {4, normal, normal};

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
    rows_resize(&held[g], 0);
    held[g] = *rows;
    *rows = {};
    graph_bind(g);
}

/* A long path is told apart by its end, so that is what the field keeps. */
void copy_name(char *field, size_t size, const char *name)
{
    static const char mark[] = "...";
    size_t len = strlen(name);

    if (len < size) {
        memcpy(field, name, len + 1);
        return;
    }
    size_t tail = size - 1 - (sizeof mark - 1);
    memcpy(field, mark, sizeof mark - 1);
    memcpy(field + sizeof mark - 1, name + len - tail, tail + 1);
}

void complete_data(int16_t nrg, char **names)
{
    for (int16_t i = 0; i < nrg; i++) {
        paperstrc *p = &papers[i];

        copy_name(graphs[i].name, sizeof graphs[i].name, names[i]);
        p->on_screen = i;
        p->show_axe = 0;
        p->axe_x = 0;
        p->axe_y = 0;
        p->marker = (uint8_t)(i + 1);
        p->xzmin = graphs[i].xmin;
        p->xzmax = graphs[i].xmax;
        p->yzmin = graphs[i].ymin;
        p->yzmax = graphs[i].ymax;
        p->x_transform = p->y_transform = axis_start.transform;
        p->x_transforminv = p->y_transforminv = axis_start.transforminv;
        p->nr_int_x = p->nr_int_y = axis_start.nr_int;
    }
    papers[0].show_axe = 1;
}
