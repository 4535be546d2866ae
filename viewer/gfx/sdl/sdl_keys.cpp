/* The SDL-to-PC key mapping: printable characters come from text input, as
 * the keyboard layout makes them; control and navigation keys from key
 * presses. A key pressed with the left Alt has no code, and neither has the
 * text it makes: no table binds an Alt key. The right Alt is left alone,
 * for on many layouts it is AltGr, which makes characters. The one state
 * kept is whether the last key press had the left Alt. */
#include "sdl_keys.h"

#include "gfx.h"

struct ext_key {
    SDL_Keycode sym;
    int code;      /* the key's code, KEY_EXTENDED + its PC scan code */
    int ctrl_code; /* with Ctrl held, 0 for the same as without */
    bool keypad;   /* a keypad key, a navigation key only with Num Lock off */
};

/* clang-format off */
static const ext_key ext_keys[] = {
    {SDLK_UP,       KEY_UP,    KEY_CTRL_UP,    false},
    {SDLK_DOWN,     KEY_DOWN,  KEY_CTRL_DOWN,  false},
    {SDLK_LEFT,     KEY_LEFT,  KEY_CTRL_LEFT,  false},
    {SDLK_RIGHT,    KEY_RIGHT, KEY_CTRL_RIGHT, false},
    {SDLK_HOME,     KEY_HOME,  KEY_CTRL_HOME,  false},
    {SDLK_END,      KEY_END,   KEY_CTRL_END,   false},
    {SDLK_PAGEUP,   KEY_PGUP,  KEY_CTRL_PGUP,  false},
    {SDLK_PAGEDOWN, KEY_PGDN,  KEY_CTRL_PGDN,  false},
    {SDLK_INSERT,   KEY_INS,   0,              false},
    {SDLK_DELETE,   KEY_DEL,   0,              false},
    {SDLK_F1,       KEY_F1,    0,              false},
    {SDLK_F2,       KEY_F2,    0,              false},
    {SDLK_F3,       KEY_F3,    0,              false},
    {SDLK_F4,       KEY_F4,    0,              false},
    {SDLK_F5,       KEY_F5,    0,              false},
    {SDLK_F6,       KEY_F6,    0,              false},
    {SDLK_F7,       KEY_F7,    0,              false},
    {SDLK_F8,       KEY_F8,    0,              false},
    {SDLK_F9,       KEY_F9,    0,              false},
    {SDLK_F10,      KEY_F10,   0,              false},
    {SDLK_KP_8,     KEY_UP,    KEY_CTRL_UP,    true},
    {SDLK_KP_2,     KEY_DOWN,  KEY_CTRL_DOWN,  true},
    {SDLK_KP_4,     KEY_LEFT,  KEY_CTRL_LEFT,  true},
    {SDLK_KP_6,     KEY_RIGHT, KEY_CTRL_RIGHT, true},
    {SDLK_KP_7,     KEY_HOME,  KEY_CTRL_HOME,  true},
    {SDLK_KP_1,     KEY_END,   KEY_CTRL_END,   true},
    {SDLK_KP_9,     KEY_PGUP,  KEY_CTRL_PGUP,  true},
    {SDLK_KP_3,     KEY_PGDN,  KEY_CTRL_PGDN,  true},
    {SDLK_KP_0,     KEY_INS,   0,              true},
    {SDLK_KP_PERIOD, KEY_DEL,  0,              true},
    {SDLK_UNKNOWN,  0,         0,              false},
};
/* clang-format on */
static_assert(sizeof ext_keys / sizeof ext_keys[0] == 31, "30 keys and the end mark");

static bool alt_pressed; /* the last key press had the left Alt: its text is dropped */

static int key_code(const SDL_KeyboardEvent *key)
{
    const SDL_Keycode sym = key->keysym.sym;
    const bool ctrl = key->keysym.mod & KMOD_CTRL;
    const bool numlock = key->keysym.mod & KMOD_NUM;

    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEY_ENTER;
    case SDLK_ESCAPE:
        return KEY_ESC;
    case SDLK_BACKSPACE:
        return KEY_BS;
    case SDLK_TAB:
        return KEY_TAB;
    }
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z)
        return sym - SDLK_a + 1;
    for (const ext_key *e = ext_keys; e->sym != SDLK_UNKNOWN; e++)
        if (e->sym == sym && !(e->keypad && numlock))
            return ctrl && e->ctrl_code ? e->ctrl_code : e->code;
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
        return alt_pressed ? 0 : text_codes(event->text.text, codes, max);
    if (event->type != SDL_KEYDOWN)
        return 0;
    alt_pressed = event->key.keysym.mod & KMOD_LALT;
    if (alt_pressed)
        return 0;
    const int code = key_code(&event->key);
    if (code < 0)
        return 0;
    codes[0] = code;
    return 1;
}
