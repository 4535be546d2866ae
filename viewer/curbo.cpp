/* CURBO: the viewer's entry and data set-up, and the shared tables.
 * Leans on FILER to read each file and on DESEN for the interactive phase. */
#include "curbo.h"

grstrc graphs[MAXGRAPHS];
paperstrc papers[MAXGRAPHS];
int16_t actpaper;
int16_t regen_flag = 1;

static double x[MAXGRAPHS][MAXPOINTS];
static double y[MAXGRAPHS][MAXPOINTS];

void init_data(void)
{
    for (int i = 0; i < MAXGRAPHS; i++) {
        graphs[i].x = x[i];
        graphs[i].y = y[i];
    }
}
