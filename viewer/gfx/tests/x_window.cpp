/* Does to an X window what a desktop does to it, for the window test:
 *   x_window close ID   asks it to close (WM_DELETE_WINDOW), as a close
 *                       button does;
 *   x_window cover ID   lays another window over it for a moment and takes
 *                       it away again, so that it is exposed. */
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static void close_window(Display *display, Window window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
}

static void cover_window(Display *display, Window window)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    int x, y;
    Window child;
    XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes s{};
    s.override_redirect = True;
    s.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, a.root, x, y, (unsigned)a.width, (unsigned)a.height,
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &s);
    XMapRaised(display, cover);
    XSync(display, False);
    usleep(300000);
    XDestroyWindow(display, cover);
    XSync(display, False);
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "cover") != 0)) {
        fprintf(stderr, "usage: x_window close|cover WINDOW_ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "x_window: no display\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[2], nullptr, 0);
    if (strcmp(argv[1], "close") == 0)
        close_window(display, window);
    else
        cover_window(display, window);
    XCloseDisplay(display);
    return 0;
}
