/* RECORDS: the tables every module shares (records.h) and their set-up at
 * start. The entry fills them through FILER and the routines here; the
 * modules read and write them; nothing here calls a module. */
#include <cstring>

#include "records.h"

grstrc graphs[MAXGRAPHS];
paperstrc papers[MAXGRAPHS];
int16_t actpaper;
int16_t regen_flag = 1;
const AXIS_START axis_start = {4, normal, normal};

static double x[MAXGRAPHS][MAXPOINTS];
static double y[MAXGRAPHS][MAXPOINTS];

void init_data(void)
{
    for (int i = 0; i < MAXGRAPHS; i++) {
        graphs[i].x = x[i];
        graphs[i].y = y[i];
    }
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
