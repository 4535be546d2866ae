/* The SDL-to-PC key mapping: printable characters come from text input, as
 * the keyboard layout makes them; control and navigation keys from key
 * presses. Pure: it only reads the event. */
#include "sdl_keys.h"

struct ext_key {
    SDL_Keycode sym;
    int scan;      /* the PC scan code */
    int ctrl_scan; /* with Ctrl held, 0 for the same as without */
    bool keypad;   /* a keypad key, a navigation key only with Num Lock off */
};

/* clang-format off */
static const ext_key ext_keys[] = {
    {SDLK_UP, 72, 0, false},       {SDLK_DOWN, 80, 0, false},
    {SDLK_LEFT, 75, 115, false},   {SDLK_RIGHT, 77, 116, false},
    {SDLK_HOME, 71, 0, false},     {SDLK_END, 79, 0, false},
    {SDLK_PAGEUP, 73, 0, false},   {SDLK_PAGEDOWN, 81, 0, false},
    {SDLK_INSERT, 82, 0, false},   {SDLK_DELETE, 83, 0, false},
    {SDLK_F1, 59, 0, false},       {SDLK_F2, 60, 0, false},
    {SDLK_F3, 61, 0, false},       {SDLK_F4, 62, 0, false},
    {SDLK_F5, 63, 0, false},       {SDLK_F6, 64, 0, false},
    {SDLK_F7, 65, 0, false},       {SDLK_F8, 66, 0, false},
    {SDLK_F9, 67, 0, false},       {SDLK_F10, 68, 0, false},
    {SDLK_KP_8, 72, 0, true},      {SDLK_KP_2, 80, 0, true},
    {SDLK_KP_4, 75, 115, true},    {SDLK_KP_6, 77, 116, true},
    {SDLK_KP_7, 71, 0, true},      {SDLK_KP_1, 79, 0, true},
    {SDLK_KP_9, 73, 0, true},      {SDLK_KP_3, 81, 0, true},
    {SDLK_KP_0, 82, 0, true},      {SDLK_KP_PERIOD, 83, 0, true},
    {SDLK_UNKNOWN, 0, 0, false},
};
/* clang-format on */
static_assert(sizeof ext_keys / sizeof ext_keys[0] == 31, "30 keys and the end mark");

static int key_code(const SDL_KeyboardEvent *key)
{
    const SDL_Keycode sym = key->keysym.sym;
    const bool ctrl = key->keysym.mod & KMOD_CTRL;
    const bool numlock = key->keysym.mod & KMOD_NUM;

    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    }
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z)
        return sym - SDLK_a + 1;
    for (const ext_key *e = ext_keys; e->sym != SDLK_UNKNOWN; e++)
        if (e->sym == sym && !(e->keypad && numlock))
            return 256 + (ctrl && e->ctrl_scan ? e->ctrl_scan : e->scan);
    return -1;
}

/* UTF-8 text as character codes: ASCII and the Latin-1 range, which fit one
 * byte; other characters have no code and are dropped */
static int text_codes(const char *text, int *codes, int max)
{
    int n = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p && n < max;) {
        if (*p < 0x80) {
            if (*p >= 0x20 && *p != 0x7F)
                codes[n++] = *p;
            p++;
        } else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            const int c = (*p & 0x1F) << 6 | (p[1] & 0x3F);
            if (c >= 0xA0)
                codes[n++] = c;
            p += 2;
        } else {
            p++;
            while ((*p & 0xC0) == 0x80)
                p++;
        }
    }
    return n;
}

int sdl_key_codes(const SDL_Event *event, int *codes, int max)
{
    if (max < 1)
        return 0;
    if (event->type == SDL_TEXTINPUT)
        return text_codes(event->text.text, codes, max);
    if (event->type != SDL_KEYDOWN)
        return 0;
    const int code = key_code(&event->key);
    if (code < 0)
        return 0;
    codes[0] = code;
    return 1;
}
