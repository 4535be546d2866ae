/* The SDL backend's one X11 piece (sdl_x11.cpp): a guard against an error
 * that SDL's x11 driver provokes as it closes. */
#pragma once

/* before SDL_Init, for SDL's x11 driver to find it */
void x11_errors_guard(void);

/* after SDL_Init, where SDL took another driver: the handler there was is
 * back */
void x11_errors_unguard(void);
