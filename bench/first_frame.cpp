/* first_frame: the time from the start of a program to its first presented
 * frame on the X display of $DISPLAY, and from a rename to the frame after.
 *   first_frame [--renames N FILE OTHER] COMMAND [ARG...]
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
 * server busy just when the program asks it for its first frame.
 * With --renames, once the first frame is there, OTHER's bytes and then
 * FILE's own, in turn, N times, are written to a temporary file beside FILE
 * and renamed over it, as a simulator delivers its results, each once the
 * window has been still for a while; what is printed then is one line a
 * rename: the milliseconds from the rename to the damage report after
 * which the window no longer shows what it showed before the rename (a
 * program may present its old frame again on the way). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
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

/* milliseconds to the first frame of the program started as *pid, whose
 * window is left in *shown; negative if it ended (*pid is then 0) or 10 s
 * passed first */
static double first_frame(Display *display, int damage_event, pid_t *pid,
                          std::chrono::steady_clock::time_point start, Window *shown)
{
    struct Mapped {
        Window window;
        double ms;
    };
    std::vector<Mapped> unchecked; /* mapped windows not yet read back */
    const int fd = ConnectionNumber(display);
    while (ms_since(start) < 10000) {
        if (!XPending(display)) {
            pollfd p = {fd, POLLIN, 0};
            const bool idle = poll(&p, 1, 20) == 0;
            if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
                *pid = 0;
                return -1;
            }
            if (idle) {
                for (const Mapped &m : unchecked)
                    if (has_content(display, m.window)) {
                        *shown = m.window;
                        return m.ms;
                    }
                unchecked.clear();
            }
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(display) &&
            !e.xmap.override_redirect) {
            XDamageCreate(display, e.xmap.window, XDamageReportNonEmpty);
            unchecked.push_back({e.xmap.window, ms_since(start)});
        } else if (e.type == damage_event) {
            const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&e);
            const double seen = ms_since(start);
            XDamageSubtract(display, d->damage, None, None);
            if (has_content(display, d->drawable)) {
                *shown = d->drawable;
                return seen;
            }
        }
    }
    return -1;
}

/* the window's pixels as the server holds them, empty if it cannot be read */
static std::string pixels(Display *display, Window window)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return "";
    XImage *image =
        XGetImage(display, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!image)
        return "";
    std::string bytes(image->data, (size_t)image->bytes_per_line * (size_t)image->height);
    XDestroyImage(image);
    return bytes;
}

/* milliseconds from start to the damage report of window after which it
 * no longer holds before (any report will do if before is empty), or
 * negative once the display has been still for still_ms */
static double next_frame(Display *display, int damage_event, Window window,
                         std::chrono::steady_clock::time_point start, const std::string &before,
                         int still_ms)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != damage_event)
                continue;
            const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&e);
            const double seen = ms_since(start);
            XDamageSubtract(display, d->damage, None, None);
            if (d->drawable == window && (before.empty() || pixels(display, window) != before))
                return seen;
        }
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, still_ms) == 0)
            return -1;
    }
}

static std::string slurp(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        perror(path);
        exit(2);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/* The renames of --renames: each once the window has been still for 300 ms
 * after its temporary was written; 2 s without a new frame end the run. */
static bool renames(Display *display, int damage_event, Window window, long n, const char *file,
                    const char *other)
{
    const std::string versions[2] = {slurp(other), slurp(file)};
    const std::string temporary = std::string(file) + ".first_frame";
    for (long i = 0; i < n; i++) {
        std::ofstream(temporary, std::ios::binary) << versions[i % 2];
        while (next_frame(display, damage_event, window, std::chrono::steady_clock::now(), "",
                          300) >= 0) {
        }
        const std::string before = pixels(display, window);
        const auto start = std::chrono::steady_clock::now();
        if (rename(temporary.c_str(), file) != 0) {
            perror(file);
            return false;
        }
        const double ms = next_frame(display, damage_event, window, start, before, 2000);
        if (ms < 0) {
            fprintf(stderr, "first_frame: no new frame after rename %ld\n", i + 1);
            return false;
        }
        printf("%.3f\n", ms);
    }
    return true;
}

int main(int argc, char **argv)
{
    long rename_nb = 0;
    const char *file = nullptr, *other = nullptr;
    if (argc > 4 && strcmp(argv[1], "--renames") == 0) {
        rename_nb = strtol(argv[2], nullptr, 10);
        file = argv[3];
        other = argv[4];
        argv += 4;
        argc -= 4;
    }
    if (argc < 2 || (file && rename_nb < 1)) {
        fprintf(stderr, "usage: first_frame [--renames N FILE OTHER] COMMAND [ARG...]\n");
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
    damage_event += XDamageNotify;
    XSetErrorHandler(ignore_errors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        errno = failed;
        perror(argv[1]);
        return 2;
    }
    Window window = None;
    const double ms = first_frame(display, damage_event, &pid, start, &window);
    bool shown = ms >= 0;
    if (!shown)
        fprintf(stderr, "first_frame: %s showed no frame\n", argv[1]);
    else if (file)
        shown = renames(display, damage_event, window, rename_nb, file, other);
    else
        printf("%.3f\n", ms);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
    return shown ? 0 : 1;
}
