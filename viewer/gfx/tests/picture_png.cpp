/* Writes the known picture as the headless screen renders it. */
#include "gfx.h"
#include "headless.h"
#include "picture.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    draw_picture();
    return headless_write_png(argv[1]) == 0 ? 0 : 1;
}
