/* MENU: the two-line menu bar at the bottom of the screen and the hot-key
 * loop that runs the action bound to each key. Leans on ARROWS for keys.
 * One menu may have a wait of its own in front of each key (the main menu
 * watches the data files there), and a note may stand in the bar's second
 * line until the next key. */
#include <cstring>

#include "gfx.h"
#include "records.h"

static MENU *waiting_menu;
static ACTION menu_waiter;
/* the bar last shown, whose second line a note takes over */
static int shown_dy = -1;
static char shown_line[sizeof(MENU{}.lines[1])];
static char note[MENU_NOTE_LEN];

static void draw_second_line(int dy, const char *text);

static void draw_second_line(int dy, const char *text)
{
    int top = getmaxy() - dy + textheight("M") + 3;
    setfillstyle(EMPTY_FILL, getbkcolor());
    bar(10, top, getmaxx(), getmaxy());
    moveto(10, top);
    outtext(text);
}

void menu_show(MENU *menu)
{
    /* stays in force: pop-up windows clear their interior with it */
    setfillstyle(EMPTY_FILL, getbkcolor());
    int top = getmaxy() - menu->dy;
    bar(10, top, getmaxx(), getmaxy());
    moveto(10, top);
    outtext(menu->lines[0]);
    shown_dy = menu->dy;
    snprintf(shown_line, sizeof shown_line, "%s", menu->lines[1]);
    draw_second_line(shown_dy, note[0] != '\0' ? note : shown_line);
}

void menu_wait(MENU *menu, ACTION wait)
{
    waiting_menu = menu;
    menu_waiter = wait;
}

void menu_note(const char *text)
{
    snprintf(note, sizeof note, "%s", text);
    if (shown_dy >= 0)
        draw_second_line(shown_dy, note[0] != '\0' ? note : shown_line);
}

const char *menu_noted(void)
{
    return note;
}

int16_t keyboard(MENU *curr_menu)
{
    const ITEM *items = curr_menu->items;

    for (;;) {
        if (curr_menu == waiting_menu && menu_waiter() == 0)
            return 1;
        int16_t c = x_getch();
        if (note[0] != '\0')
            menu_note("");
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
