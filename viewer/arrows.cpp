/* ARROWS: the one key reader of curbo. The keyboard layer reports an
 * extended key as 0 followed by its scan code; this folds the pair into one
 * code, KEY_EXTENDED + scan code, so that callers compare keys with one integer. */
#include "gfx.h"
#include "records.h"

int16_t x_getch(void)
{
    int k = getch();
    if (k != 0)
        return (int16_t)k;
    return (int16_t)(KEY_EXTENDED + getch());
}
