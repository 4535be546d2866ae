/* The X11 part of the SDL backend, the one file that names Xlib: an error
 * handler in place while SDL's video driver is x11 (under Wayland or on the
 * console there is no X connection for it to guard).
 *
 * SDL wakes its own event wait by sending its window a message over a
 * second X connection. When the key that ends the program is the one that
 * woke it, the window can be destroyed before the server takes that
 * message; the server then answers BadWindow, and Xlib's default handler
 * would end the program with status 1 while it closes. That one error is
 * harmless and is dropped; every other goes to the handler there was.
 *
 * SDL's x11 driver puts its own handler in front of the one it finds and,
 * as it quits, puts that one back, which is still there when the second
 * connection closes and the error arrives. So the guard goes in before
 * SDL_Init, as it cannot know yet which driver SDL takes, and comes out
 * again right after where SDL took another one. */
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "sdl_x11.h"

static bool guarded;
static XErrorHandler xlib_handler; /* the one there was */

static int drop_stale_wakeup(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return xlib_handler ? xlib_handler(display, error) : 0;
}

void x11_errors_guard(void)
{
    if (guarded)
        return;
    xlib_handler = XSetErrorHandler(drop_stale_wakeup);
    guarded = true;
}

void x11_errors_unguard(void)
{
    if (!guarded)
        return;
    XSetErrorHandler(xlib_handler);
    guarded = false;
}
