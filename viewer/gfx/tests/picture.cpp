/* A picture that uses every kind of drawing of the layer: all 16 colours,
 * solid, dotted and exclusive-or lines, bars, clipped viewports, the whole
 * font and a saved block put back elsewhere. */
#include "picture.h"

#include <cstdlib>

#include "gfx.h"

void draw_picture(void)
{
    for (int c = 0; c < 16; c++) {
        setfillstyle(SOLID_FILL, c);
        bar(20 + c * 36, 20, 20 + c * 36 + 31, 59);
    }
    setcolor(WHITE);
    rectangle(10, 10, 629, 469);
    for (int i = 0; i < 12; i++) {
        setcolor(1 + i);
        line(20, 80, 20 + i * 25, 200);
    }
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    setcolor(YELLOW);
    line(330, 80, 610, 200);
    rectangle(330, 210, 610, 260);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setwritemode(XOR_PUT);
    setcolor(LIGHTCYAN);
    line(330, 200, 610, 80);
    line(330, 140, 610, 140);
    setwritemode(COPY_PUT);

    setcolor(WHITE);
    char row[17];
    for (int r = 0; r < 6; r++) {
        for (int k = 0; k < 16; k++)
            row[k] = (char)(32 + r * 16 + k < 127 ? 32 + r * 16 + k : ' ');
        row[16] = '\0';
        outtextxy(20, 280 + r * 10, row);
    }
    moveto(180, 280);
    outtext("Axa (X)  ");
    outtext("Axa (Y)");
    outtextxy(180, 290, "x=5.0000000000e-01");

    setviewport(400, 300, 520, 340, 1);
    setfillstyle(SOLID_FILL, BLUE);
    bar(-10, -10, 200, 200);
    setcolor(YELLOW);
    line(-1000000, -500000, 1000000, 500000);
    outtextxy(-4, 16, "clipped at the pixel");
    setviewport(0, 0, getmaxx(), getmaxy(), 1);

    setcolor(LIGHTGREEN);
    line(-(1 << 30), 460, 1 << 30, 460);
    unsigned size = imagesize(20, 80, 120, 200);
    void *block = malloc(size);
    getimage(20, 80, 120, 200, block);
    putimage(180, 330, block, COPY_PUT);
    putimage(300, 340, block, OR_PUT);
    free(block);
}
