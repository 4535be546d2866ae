// curbo-shot's own entry with curbo replaced by a key echo: prints the code
// of each key it is given, as curbo's key reader folds it, so that a test
// sees which key each key word types (curbo itself ignores some of them).
#include <cstdio>

#include "entry.h"
#include "records.h"

void watch_off(void) {}

int16_t points_option(const char *) /* the echo reads no file */
{
    return 0;
}

int curbo_main(int, char **)
{
    for (;;) /* until the keys run out: curbo-shot then ends */
        printf("%d\n", x_getch());
}
