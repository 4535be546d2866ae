/* The one builder of a test page: graphs filled as the reader fills them,
 * papers as complete_data starts them. */
#include "test_page.h"

#include <cstdio>

#include "records.h"

void page_graph(int16_t g, const double *xs, const double *ys, int32_t n)
{
    grstrc *r = &graphs[g];
    r->points_nb = n;
    r->xmin = r->ymin = EMPTY_GRAPH_MIN;
    r->xmax = r->ymax = EMPTY_GRAPH_MAX;
    for (int32_t k = 0; k < n; k++) {
        r->x[k] = xs[k];
        r->y[k] = ys[k];
        if (xs[k] < r->xmin)
            r->xmin = xs[k];
        if (xs[k] > r->xmax)
            r->xmax = xs[k];
        if (ys[k] < r->ymin)
            r->ymin = ys[k];
        if (ys[k] > r->ymax)
            r->ymax = ys[k];
    }
}

void page_papers(int16_t n)
{
    static char name[MAXGRAPHS][16];
    char *names[MAXGRAPHS];

    for (int16_t i = 0; i < n; i++) {
        snprintf(name[i], sizeof name[i], "g%d.dat", i + 1);
        names[i] = name[i];
    }
    complete_data(n, names);
}
