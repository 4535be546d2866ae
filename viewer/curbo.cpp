/* CURBO: the viewer's entry. Leans on RECORDS to set up the shared tables,
 * FILER to read each file, WATCH to follow them and DESEN for the
 * interactive phase. All messages here are printed before graphics mode
 * starts. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entry.h"
#include "gfx.h"
#include "messages.h"
#include "records.h"

static char *numefg[MAXGRAPHS]; /* kept names of the good files, never freed */

#define MAXNAMES 10
#define FAIL_PAUSE_MS 1500

/* The files after the fifth good one are not read: name them in one line. */
static void report_not_shown(int first, int argc, char **argv)
{
    fprintf(stderr, "curbo - Maxim %d grafice, nu se afiseaza:", MAXGRAPHS);
    for (int i = first; i < argc; i++)
        fprintf(stderr, " %s", escaped(argv[i]).c_str());
    fprintf(stderr, "\n");
}

/* "all", or a count of 1 up to what a graph can hold */
int16_t points_option(const char *value)
{
    if (strcmp(value, "all") == 0) {
        points_limit = INT32_MAX;
        return 0;
    }
    int64_t n = 0;
    for (const char *p = value; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || n > INT32_MAX)
            return -1;
        n = n * 10 + (*p - '0');
    }
    if (n < 1 || n > INT32_MAX)
        return -1;
    points_limit = (int32_t)n;
    return 0;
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
    watch_stop(); /* a read under way ends before the process does */
    closegraph();
    return 0;
}
