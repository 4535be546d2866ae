/* The SDL event to PC key code table. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx.h"
#include "sdl_keys.h"

namespace
{

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char *utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

std::vector<int> codes_of(const SDL_Event &e)
{
    int codes[SDL_KEYS_MAX];
    const int n = sdl_key_codes(&e, codes, SDL_KEYS_MAX);
    return std::vector<int>(codes, codes + n);
}

TEST(SdlKeys, EventsGiveThePcCodes)
{
    const struct {
        const char *what;
        SDL_Event event;
        std::vector<int> want;
    } cases[] = {
        {"Enter", key(SDLK_RETURN), {KEY_ENTER}},
        {"keypad Enter", key(SDLK_KP_ENTER), {KEY_ENTER}},
        {"Esc", key(SDLK_ESCAPE), {KEY_ESC}},
        {"Backspace", key(SDLK_BACKSPACE), {KEY_BS}},
        {"Tab", key(SDLK_TAB), {KEY_TAB}},
        {"Ctrl+A", key(SDLK_a, KMOD_LCTRL), {1}},
        {"Ctrl+Z", key(SDLK_z, KMOD_RCTRL), {26}},
        {"Ctrl+Shift+C", key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT), {3}},
        {"Up", key(SDLK_UP), {KEY_UP}},
        {"Down", key(SDLK_DOWN), {KEY_DOWN}},
        {"Left", key(SDLK_LEFT), {KEY_LEFT}},
        {"Right", key(SDLK_RIGHT), {KEY_RIGHT}},
        {"Ctrl+Left", key(SDLK_LEFT, KMOD_LCTRL), {KEY_CTRL_LEFT}},
        {"Ctrl+Right", key(SDLK_RIGHT, KMOD_RCTRL), {KEY_CTRL_RIGHT}},
        {"Ctrl+Up", key(SDLK_UP, KMOD_LCTRL), {KEY_CTRL_UP}},
        {"Ctrl+Down", key(SDLK_DOWN, KMOD_RCTRL), {KEY_CTRL_DOWN}},
        {"Ctrl+Home", key(SDLK_HOME, KMOD_LCTRL), {KEY_CTRL_HOME}},
        {"Ctrl+End", key(SDLK_END, KMOD_LCTRL), {KEY_CTRL_END}},
        {"Ctrl+PgUp", key(SDLK_PAGEUP, KMOD_LCTRL), {KEY_CTRL_PGUP}},
        {"Ctrl+PgDn", key(SDLK_PAGEDOWN, KMOD_LCTRL), {KEY_CTRL_PGDN}},
        {"Ctrl+Ins, which has no code of its own", key(SDLK_INSERT, KMOD_LCTRL), {KEY_INS}},
        {"Ctrl+keypad 8 without Num Lock", key(SDLK_KP_8, KMOD_LCTRL), {KEY_CTRL_UP}},
        {"Home", key(SDLK_HOME), {KEY_HOME}},
        {"End", key(SDLK_END), {KEY_END}},
        {"PgUp", key(SDLK_PAGEUP), {KEY_PGUP}},
        {"PgDn", key(SDLK_PAGEDOWN), {KEY_PGDN}},
        {"Ins", key(SDLK_INSERT), {KEY_INS}},
        {"Del", key(SDLK_DELETE), {KEY_DEL}},
        {"F1", key(SDLK_F1), {KEY_F1}},
        {"F5", key(SDLK_F5), {KEY_F5}},
        {"F10", key(SDLK_F10), {KEY_F10}},
        {"keypad 4 without Num Lock", key(SDLK_KP_4), {KEY_LEFT}},
        {"keypad . without Num Lock", key(SDLK_KP_PERIOD), {KEY_DEL}},
        {"keypad 4 with Num Lock (its digit comes as text)", key(SDLK_KP_4, KMOD_NUM), {}},
        {"the key press of a letter (its text counts)", key(SDLK_a), {}},
        {"the key press of Shift", key(SDLK_LSHIFT, KMOD_LSHIFT), {}},
        {"F11, which has no code here", key(SDLK_F11), {}},
        {"text a", text("a"), {'a'}},
        {"text A", text("A"), {'A'}},
        {"text space", text(" "), {' '}},
        {"text of two characters", text("x="), {'x', '='}},
        {"text tilde", text("~"), {'~'}},
        {"Latin-1 text", text("\xc3\xa9\xc2\xb0"), {0xE9, 0xB0}},
        {"text beyond Latin-1 is dropped", text("a\xc4\x83z\xe2\x82\xac"), {'a', 'z'}},
        {"a stray continuation byte is dropped", text("\x80q"), {'q'}},
        {"control characters in text are dropped", text("\x7f\x1b"), {}},
    };
    for (auto &c : cases)
        EXPECT_EQ(codes_of(c.event), c.want) << c.what;

    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_RETURN;
    EXPECT_EQ(codes_of(up), std::vector<int>{}) << "key releases give nothing";
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_EQ(codes_of(motion), std::vector<int>{}) << "the mouse gives nothing";
}

// A key press and the text it makes come as two events, in that order.
TEST(SdlKeys, AKeyWithTheLeftAltHasNoCode)
{
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        std::vector<int> want; // of all the events
    } cases[] = {
        {"X", {key(SDLK_x), text("x")}, {'x'}},
        {"Alt+X", {key(SDLK_x, KMOD_LALT), text("x")}, {}},
        {"Alt+C", {key(SDLK_c, KMOD_LALT), text("c")}, {}},
        {"Alt+Shift+Y", {key(SDLK_y, KMOD_LALT | KMOD_LSHIFT), text("Y")}, {}},
        {"Alt+Left", {key(SDLK_LEFT, KMOD_LALT)}, {}},
        {"Ctrl+Alt+A", {key(SDLK_a, KMOD_LCTRL | KMOD_LALT)}, {}},
        {"Alt+Esc", {key(SDLK_ESCAPE, KMOD_LALT)}, {}},
        {"Alt+X, then X", {key(SDLK_x, KMOD_LALT), text("x"), key(SDLK_x), text("x")}, {'x'}},
        {"Alt+Left, then Left", {key(SDLK_LEFT, KMOD_LALT), key(SDLK_LEFT)}, {KEY_LEFT}},
        {"AltGr (the right Alt) makes its character", {key(SDLK_q, KMOD_RALT), text("@")}, {'@'}},
    };
    for (const auto &c : cases) {
        std::vector<int> got;
        for (const SDL_Event &e : c.events)
            for (int code : codes_of(e))
                got.push_back(code);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SdlKeys, NeverWritesMoreThanAsked)
{
    const SDL_Event e = text("abcdef");
    int codes[3] = {-7, -7, -7};
    EXPECT_EQ(sdl_key_codes(&e, codes, 2), 2);
    EXPECT_EQ(codes[0], 'a');
    EXPECT_EQ(codes[1], 'b');
    EXPECT_EQ(codes[2], -7);
    EXPECT_EQ(sdl_key_codes(&e, codes, 0), 0);
}

} // namespace
