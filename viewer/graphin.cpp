/* GRAPHIN: a one-line text editor drawn on the graphics screen. It edits
 * the caller's buffer in place inside a field of fixed pixel width,
 * scrolls the text sideways, and offers insert mode (two-row underline) and
 * overwrite mode (six-row inverted block). One editor at a time: its state
 * is this module's. Leans on ARROWS for keys. */
#include <cstring>

#include "gfx.h"
#include "records.h"

static char *_buffer;
static int16_t _buflen;
static int16_t actlen;
static int16_t first;  /* index of the first character shown */
static int16_t cursor; /* column inside the field */
static int16_t chars_nb;
static int16_t charwidth;
static int16_t charheight;
static int16_t x1, y1; /* the field's bottom-left corner */
static int16_t insert_flag;

static void write_buffer(void);
static void draw_cursor(void);
static void move_left(void);
static void move_right(void);
static void del(void);
static void bs(void);
static void insert(int16_t key);
static void overwrite(int16_t key);
static int16_t read_key(int16_t *lastkey);

static void write_buffer(void)
{
    clearviewport();
    int end = first + chars_nb;
    char kept = 0;
    if (end < _buflen) {
        kept = _buffer[end];
        _buffer[end] = '\0';
    }
    outtextxy(0, 0, _buffer + first);
    draw_cursor();
    if (end < _buflen)
        _buffer[end] = kept;
}

static void draw_cursor(void)
{
    moveto(cursor * charwidth, charheight);
    if (insert_flag) {
        linerel(charwidth, 0);
        moverel(0, -1);
        linerel(-charwidth, 0);
        return;
    }
    setwritemode(XOR_PUT);
    int dx = charwidth;
    for (int row = 0; row < 6; row++, dx = -dx) {
        if (row > 0)
            moverel(0, -1);
        linerel(dx, 0);
    }
    setwritemode(COPY_PUT);
}

static void move_left(void)
{
    if (cursor > 0)
        cursor--;
    else if (first > 0)
        first--;
}

static void move_right(void)
{
    cursor++;
    if (first + cursor > actlen)
        cursor--;
    if (cursor >= chars_nb && first < _buflen - 1) {
        first++;
        cursor--;
    }
}

static void del(void)
{
    int p = first + cursor;
    if (p < actlen) {
        memmove(_buffer + p, _buffer + p + 1, actlen - p);
        actlen--;
    }
}

static void bs(void)
{
    int p = first + cursor;
    if (actlen > 0 && p > 0) {
        memmove(_buffer + p - 1, _buffer + p, actlen - p + 1);
        actlen--;
        move_left();
    }
}

/* A buffer with no room left takes no more characters. The edit loop stops
 * at a full buffer before it can get here, except for a buffer with room for
 * the NUL alone. */
static void insert(int16_t key)
{
    if (actlen >= _buflen - 1)
        return;
    int p = first + cursor;
    memmove(_buffer + p + 1, _buffer + p, actlen - p + 1);
    _buffer[p] = (char)key;
    actlen++;
    move_right();
}

static void overwrite(int16_t key)
{
    int p = first + cursor;
    if (p == actlen) {
        actlen++;
        _buffer[p + 1] = '\0';
    }
    _buffer[p] = (char)key;
    move_right();
}

/* Up and Down end the editing as Enter does; lastkey keeps their own codes. */
static int16_t read_key(int16_t *lastkey)
{
    int16_t key = x_getch();
    *lastkey = key;
    if (key == KEY_UP || key == KEY_DOWN)
        key = KEY_ENTER;
    return key;
}

int16_t gr_gets(char *buffer, int16_t buflen, int16_t screenlen, int16_t *lastkey)
{
    x1 = (int16_t)getx();
    y1 = (int16_t)gety();
    charwidth = (int16_t)textwidth("M");
    charheight = (int16_t)textheight("H");
    chars_nb = (int16_t)(screenlen / charwidth);
    if (chars_nb < 1)
        chars_nb = 1;
    _buffer = buffer;
    _buflen = buflen;
    insert_flag = 1;
    first = 0;
    cursor = 0;

    struct viewporttype vp;
    getviewsettings(&vp);
    /* a field running past the screen's right edge is cut there */
    int right = x1 + chars_nb * charwidth;
    setviewport(x1, y1 - charheight, right < getmaxx() ? right : getmaxx(), y1, 1);
    write_buffer();

    int16_t key = read_key(lastkey);
    if (key != KEY_ESC) {
        /* typing replaces the old value; keys that enter nothing keep it */
        if (key >= 1 && key <= 127 && key != KEY_ENTER) {
            _buffer[0] = '\0';
            actlen = 0;
        } else {
            actlen = (int16_t)strlen(_buffer);
        }
        while (key != KEY_ENTER) {
            switch (key) {
            case KEY_BS:
                bs();
                break;
            case KEY_LEFT:
                move_left();
                break;
            case KEY_RIGHT:
                move_right();
                break;
            case KEY_DEL:
                del();
                break;
            case KEY_INS:
                insert_flag = !insert_flag;
                break;
            default:
                if (key >= 1 && key <= 127) {
                    if (insert_flag)
                        insert(key);
                    else
                        overwrite(key);
                }
                break;
            }
            write_buffer();
            key = read_key(lastkey);
            if (key == KEY_ESC || actlen >= _buflen - 1)
                break;
        }
    }

    /* the overwrite block drawn and XORed away again: text without cursor */
    insert_flag = 0;
    write_buffer();
    draw_cursor();
    setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
    return key == KEY_ESC ? -1 : actlen;
}
