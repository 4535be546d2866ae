/* first_frame: the time from the start of a program to its first presented
 * frame on the X display of $DISPLAY.
 *   first_frame COMMAND [ARG...]
 * Starts COMMAND directly (no shell) and prints the milliseconds from the
 * spawn to the moment its top-level window was mapped and then first drawn with content:
 * the first damage report after which the window holds more than one colour
 * (the server leaves an unpainted window black on a black root, so an empty
 * or merely cleared window does not count). The program is then ended with
 * SIGTERM and reaped. Meant for a bare server (Xvfb -br, no window manager),
 * where the program's windows are children of the root.
 * A window that holds content without a damage report after its mapping
 * (drawn before this helper watched it, or a background picture) counts
 * from its mapping; it is looked at only once no event has come for a
 * while, for reading a whole window back at the mapping would keep the
 * server busy just when the program asks it for its first frame. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

static double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/* a window whose pixels are not all one colour has been drawn into */
static bool has_content(Display *display, Window window)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return false;
    XImage *image =
        XGetImage(display, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool drawn = false;
    for (int y = 0; y < a.height && !drawn; y += 3)
        for (int x = 0; x < a.width && !drawn; x += 3)
            drawn = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return drawn;
}

static int ignore_errors(Display *, XErrorEvent *)
{
    return 0; /* a window can vanish between an event and a request on it */
}

/* one run: milliseconds to the first frame, or a negative value if the
 * program ended or 10 s passed first */
static double one_run(Display *display, int damage_event, char **command)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&pid, command[0], &actions, nullptr, command, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        errno = failed;
        perror(command[0]);
        exit(2);
    }

    struct Mapped {
        Window window;
        double ms;
    };
    std::vector<Mapped> unchecked; /* mapped windows not yet read back */
    double result = -1;
    const int fd = ConnectionNumber(display);
    while (result < 0 && ms_since(start) < 10000) {
        if (!XPending(display)) {
            pollfd p = {fd, POLLIN, 0};
            const bool idle = poll(&p, 1, 20) == 0;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return -1;
            if (idle) {
                for (const Mapped &m : unchecked)
                    if (result < 0 && has_content(display, m.window))
                        result = m.ms;
                unchecked.clear();
            }
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
            XDamageCreate(display, e.xmap.window, XDamageReportNonEmpty);
            unchecked.push_back({e.xmap.window, ms_since(start)});
        } else if (e.type == damage_event) {
            const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&e);
            const double seen = ms_since(start);
            XDamageSubtract(display, d->damage, None, None);
            if (has_content(display, d->drawable))
                result = seen;
        }
    }
    XSelectInput(display, root, NoEventMask);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return result;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: first_frame COMMAND [ARG...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "first_frame: no display\n");
        return 2;
    }
    int damage_event, damage_error;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const double ms = one_run(display, damage_event + XDamageNotify, argv + 1);
    XCloseDisplay(display);
    if (ms < 0) {
        fprintf(stderr, "first_frame: %s showed no frame\n", argv[1]);
        return 1;
    }
    printf("%.3f\n", ms);
    return 0;
}
