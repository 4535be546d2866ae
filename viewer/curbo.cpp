/* CURBO: the viewer's entry and data set-up, and the shared tables.
 * Leans on FILER to read each file and on DESEN for the interactive phase.
 * All messages here are printed before graphics mode starts. */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curbo.h"
#include "gfx.h"

grstrc graphs[MAXGRAPHS];
paperstrc papers[MAXGRAPHS];
int16_t actpaper;
int16_t regen_flag = 1;
const AXIS_START axis_start = {4, normal, normal};

static double x[MAXGRAPHS][MAXPOINTS];
static double y[MAXGRAPHS][MAXPOINTS];
static char *numefg[MAXGRAPHS]; /* kept names of the good files, never freed */

#define MAXNAMES 10
#define FAIL_PAUSE_MS 1500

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

/* The files after the fifth good one are not read: name them in one line. */
static void report_not_shown(int first, int argc, char **argv)
{
    fprintf(stderr, "curbo - Maxim %d grafice, nu se afiseaza:", MAXGRAPHS);
    for (int i = first; i < argc; i++)
        fprintf(stderr, " %s", argv[i]);
    fprintf(stderr, "\n");
}

int curbo_main(int argc, char **argv)
{
    if (argc > MAXNAMES + 1) {
        printf("curbo - Prea multe fisiere\n");
        exit(1);
    }
    if (argc < 2) {
        printf("curbo - Nici un fisier\n");
        exit(1);
    }
    init_data();
    fprintf(stderr, "\n    Asteptati, va rog, initializez datele.\n");

    int16_t nrg = 0;
    for (int i = 1; i < argc; i++) {
        if (nrg == MAXGRAPHS) {
            report_not_shown(i, argc, argv);
            break;
        }
        if (fileR(nrg, argv[i]) == -1) {
            delay(FAIL_PAUSE_MS);
            continue;
        }
        free(numefg[nrg]); /* held from an earlier run in this process */
        numefg[nrg] = strdup(argv[i]);
        if (numefg[nrg] == nullptr) {
            perror("curbo");
            exit(1);
        }
        nrg++;
    }
    if (nrg == 0) {
        printf("curbo -  Nici un fisier corect");
        exit(1);
    }
    complete_data(nrg, numefg);
    watch_start(nrg, numefg);
    desen(nrg);
    closegraph();
    return 0;
}
