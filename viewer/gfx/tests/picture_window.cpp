/* Shows the known picture in the SDL window, then prints "shown" and the
 * code of every key it gets (as x_getch folds them) up to Esc. Without a
 * display it prints the start-up error and ends with status 1. */
#include <cstdio>

#include "gfx.h"
#include "picture.h"

int main(void)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    const int err = graphresult();
    if (err != grOk) {
        printf("%s", grapherrormsg(err));
        return 1;
    }
    draw_picture();
    delay(1);
    printf("shown\n");
    fflush(stdout);
    for (int k = 0; k != 27;) {
        k = getch();
        if (k == 0)
            k = KEY_EXTENDED + getch();
        printf("key %d\n", k);
        fflush(stdout);
    }
    closegraph();
    return 0;
}
