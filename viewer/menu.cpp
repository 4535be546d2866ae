/* MENU: the two-line menu bar at the bottom of the screen and the hot-key
 * loop that runs the action bound to each key. Leans on ARROWS for keys. */
#include "curbo.h"
#include "gfx.h"

void menu_show(MENU *menu)
{
    /* stays in force: pop-up windows clear their interior with it */
    setfillstyle(EMPTY_FILL, getbkcolor());
    int top = getmaxy() - menu->dy;
    bar(10, top, getmaxx(), getmaxy());
    moveto(10, top);
    outtext(menu->lines[0]);
    moveto(10, top + textheight("M") + 3);
    outtext(menu->lines[1]);
}

int16_t keyboard(MENU *curr_menu)
{
    const ITEM *items = curr_menu->items;

    for (;;) {
        int16_t c = x_getch();
        if (c >= 'a' && c <= 'z')
            c = (int16_t)(c - 'a' + 'A');
        /* only the first matching entry counts; c = 0 ends the walk */
        for (const ITEM *it = items; it->hot_key != -1 && c != 0; it++) {
            if (it->hot_key != c)
                continue;
            if (it->run() == 0)
                return 1;
            c = 0;
        }
        if (c == KEY_ESC)
            return 0;
    }
}
