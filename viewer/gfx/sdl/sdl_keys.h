/* SDL keyboard events as the PC key codes x_getch returns: a plain key is
 * its character code (1-255), an extended key KEY_EXTENDED + its scan code
 * (the KEY_* set of gfx.h). */
#pragma once

#include <SDL.h>

enum { SDL_KEYS_MAX = 32 }; /* codes one event can give at most */

/* writes the codes of one event into codes[] (at most max) and returns how
 * many; events that are no key give none, nor does a key pressed with the
 * left Alt or the text that follows its press */
int sdl_key_codes(const SDL_Event *event, int *codes, int max);
