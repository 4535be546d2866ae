/* The SDL2 backend: the screen in a window titled "curbo", scaled by the
 * largest whole factor that fits the desktop, with crisp pixels and the
 * aspect kept when resized. The window is brought up to date whenever the
 * program waits for a key or pauses and the screen changed since it was
 * last shown (a wait that a watched folder wakes, for another file's
 * change, shows nothing again), and on expose; closing it ends the
 * program with status 0. Keys go through sdl_keys into a byte stream.
 *
 * key_wait's descriptor: SDL can only wait for its own events, so a helper
 * thread sits in poll() on the descriptor and pushes one event when it
 * becomes readable. Both threads sleep in the kernel while nothing happens;
 * nothing wakes on a timer. The helper polls only when asked (one byte on
 * a pipe per wait), since the descriptor stays readable until its owner
 * reads it. */
#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "backend.h"
#include "gfx.h"
#include "sdl_keys.h"
#include "sdl_x11.h"

static SDL_Window *window;
static SDL_Renderer *renderer;
static SDL_Texture *texture;
static std::deque<unsigned char> keys;
/* the screen as the window last showed it; nothing shown while not valid */
static unsigned char shown[SCREEN_H][SCREEN_ROW_BYTES];
static bool shown_valid;

/* polls watched_fd when asked through control; a pointer, so that an exit
 * that skips closegraph does not meet a joinable thread's destructor */
static std::thread *watcher;
static int watched_fd = -1;
static int control[2] = {-1, -1}; /* 'g': poll once more, 'q': end */
static bool polling;              /* asked, and its event not yet seen */
static Uint32 fd_event = (Uint32)-1;

static void watch_fd(int fd)
{
    pollfd p[2] = {{control[0], POLLIN, 0}, {-1, POLLIN, 0}};
    for (;;) {
        if (poll(p, 2, -1) < 0)
            continue; /* EINTR */
        if (p[0].revents) {
            char c = 'q';
            if (read(control[0], &c, 1) != 1 || c == 'q')
                return;
            p[1].fd = fd;
        } else if (p[1].revents) {
            p[1].fd = -1;
            SDL_Event e = {};
            e.type = fd_event;
            SDL_PushEvent(&e);
        }
    }
}

static void stop_watcher(void)
{
    if (!watcher)
        return;
    if (write(control[1], "q", 1) != 1)
        gfx_fatal("key_wait: cannot stop the descriptor's thread");
    watcher->join();
    delete watcher;
    watcher = nullptr;
    close(control[0]);
    close(control[1]);
    control[0] = control[1] = -1;
    watched_fd = -1;
    polling = false;
}

/* the helper polls fd until it is readable; its event ends the wait */
static void ask_watcher(int fd)
{
    if (fd != watched_fd)
        stop_watcher();
    if (!watcher) {
        if (fd_event == (Uint32)-1)
            fd_event = SDL_RegisterEvents(1);
        if (fd_event == (Uint32)-1 || pipe2(control, O_CLOEXEC) != 0)
            gfx_fatal("key_wait: cannot watch the descriptor");
        watched_fd = fd;
        try {
            watcher = new std::thread(watch_fd, fd);
        } catch (const std::system_error &e) {
            /* a process or memory limit: said, not aborted on */
            backend_close();
            fprintf(stderr, "gfx: key_wait: cannot start the descriptor's thread: %s\n",
                    e.code().message().c_str());
            exit(1);
        }
    }
    if (!polling && write(control[1], "g", 1) != 1)
        gfx_fatal("key_wait: cannot ask the descriptor's thread");
    polling = true;
}

static int window_scale(void)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    const int s = std::min(usable.w / SCREEN_W, usable.h / SCREEN_H);
    return s < 1 ? 1 : s;
}

/* The colours go straight into the texture's memory: no copy of the
 * screen in between to fill and copy again. */
static void present(void)
{
    void *memory;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &memory, &pitch) != 0)
        gfx_fatal(SDL_GetError());
    for (int y = 0; y < SCREEN_H; y++) {
        uint32_t *row = (uint32_t *)((unsigned char *)memory + (size_t)y * pitch);
        for (int x = 0; x < SCREEN_W; x++) {
            const unsigned char *c = palette[screen_pixel(x, y)];
            row[x] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
        }
    }
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    memcpy(shown, screen, sizeof shown);
    shown_valid = true;
}

/* A comparison costs a small part of a present's conversion and copy. */
static void present_changes(void)
{
    if (!shown_valid || memcmp(shown, screen, sizeof shown) != 0)
        present();
}

static void handle(const SDL_Event *e)
{
    if (e->type == fd_event) { /* seen by a wait that did not ask for it */
        polling = false;
        return;
    }
    if (e->type == SDL_QUIT ||
        (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE)) {
        backend_close();
        exit(0);
    }
    if (e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_EXPOSED ||
                                       e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        present();
        return;
    }
    int codes[SDL_KEYS_MAX];
    const int n = sdl_key_codes(e, codes, SDL_KEYS_MAX);
    for (int i = 0; i < n; i++) {
        if (codes[i] >= KEY_EXTENDED) {
            keys.push_back(0);
            codes[i] -= KEY_EXTENDED;
        }
        keys.push_back((unsigned char)codes[i]);
    }
}

/* The software renderer: scaling one 640 x 480 picture by a whole factor is
 * cheap on the processor, while a GL context (often Mesa's LLVM rasteriser)
 * costs more at start-up than the whole rest of the program. Its window
 * surface goes to the display directly (XShm), not through a GL texture.
 * Where the video driver has no such surface (Wayland), SDL's default
 * renderer is taken. */
static SDL_Renderer *create_renderer(SDL_Window *w)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer *r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    return r ? r : SDL_CreateRenderer(w, -1, 0);
}

static void need_window(const char *message)
{
    if (!window)
        gfx_fatal(message);
}

/* SDL falls back to drivers that draw where nobody looks when there is no
 * display (an SSH session, a cron job); curbo would then wait for keys that
 * cannot come. Such a driver is taken only when the user asked for it. */
static bool driver_shows_window(void)
{
    static const char *const hidden[] = {"offscreen", "dummy", "evdev"};
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    const char *driver = SDL_GetCurrentVideoDriver();
    if (asked != nullptr && asked[0] != '\0')
        return true;
    for (const char *name : hidden)
        if (driver == nullptr || SDL_strcasecmp(driver, name) == 0)
            return false;
    return true;
}

/* Without a runtime folder (and no socket of its own) the Wayland client
 * library cannot reach a compositor, and says so on stderr as SDL tries
 * it: a user without a display would read more than curbo's own line. SDL
 * is then asked for its other drivers, in its own order; a driver the user
 * names is still taken as named. */
static void leave_out_unreachable_wayland(void)
{
    const char *runtime = SDL_getenv("XDG_RUNTIME_DIR"), *socket = SDL_getenv("WAYLAND_DISPLAY");
    if ((runtime != nullptr && runtime[0] == '/') || (socket != nullptr && socket[0] == '/') ||
        SDL_getenv("WAYLAND_SOCKET") != nullptr)
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++)
        if (SDL_strcasecmp(SDL_GetVideoDriver(i), "wayland") != 0)
            others += (others.empty() ? "" : ",") + std::string(SDL_GetVideoDriver(i));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

/* SDL found no driver to show a window with. Where a display is named, it
 * is there or not, but SDL could not open it (an address-space limit fails
 * the X connection's set-up): that is said, not that there is none. */
static int display_failed(void)
{
    static const char *const named[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    for (const char *variable : named) {
        const char *display = SDL_getenv(variable);
        if (display != nullptr && display[0] != '\0') {
            gfx_no_window(("display \"" + std::string(display) + "\" cannot be opened").c_str());
            return grNoWindow;
        }
    }
    return grNotDetected;
}

static void wait_event(SDL_Event *e)
{
    if (!SDL_WaitEvent(e))
        gfx_fatal(SDL_GetError());
}

/* curbo takes no composed characters (its fields hold numbers and lin or
 * log), but the X input method SDL opens reads the locale's whole compose
 * table first, a third of SDL's start. So it gets an empty one, unless
 * XCOMPOSEFILE already names a table. */
static void no_compose_table(void)
{
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

int backend_open(void)
{
    if (window)
        return grOk;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    no_compose_table();
    leave_out_unreachable_wayland();
    x11_errors_guard();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        x11_errors_unguard();
        return display_failed();
    }
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
        x11_errors_unguard();
    if (!driver_shows_window()) {
        SDL_Quit();
        return display_failed();
    }
    const int s = window_scale();
    window = SDL_CreateWindow("curbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_W * s,
                              SCREEN_H * s, SDL_WINDOW_RESIZABLE);
    if (window)
        renderer = create_renderer(window);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    SCREEN_W, SCREEN_H);
    if (!texture) {
        /* A display was reached: this is no want of one. Where the window's
         * surface could not be had (an address-space limit), the software
         * renderer says only that no renderer was found; the surface says
         * why. */
        std::string why = SDL_GetError();
        if (window && !renderer && SDL_GetWindowSurface(window) == nullptr)
            why = SDL_GetError();
        gfx_no_window(why.c_str());
        backend_close();
        return grNoWindow;
    }
    SDL_SetWindowMinimumSize(window, SCREEN_W, SCREEN_H);
    SDL_RenderSetLogicalSize(renderer, SCREEN_W, SCREEN_H);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_StartTextInput();
    return grOk;
}

void backend_close(void)
{
    stop_watcher();
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    shown_valid = false;
    keys.clear();
    SDL_Quit();
}

int backend_getch(void)
{
    need_window("getch: no graphics window to read keys from");
    present_changes();
    SDL_Event e;
    while (keys.empty()) {
        wait_event(&e);
        handle(&e);
    }
    const int k = keys.front();
    keys.pop_front();
    return k;
}

int backend_kbhit(void)
{
    need_window("kbhit: no graphics window to read keys from");
    present_changes();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(&e);
    return !keys.empty();
}

int backend_key_wait(int fd, int timeout_ms)
{
    need_window("key_wait: no graphics window to read keys from");
    present_changes();
    if (!keys.empty())
        return 1;
    if (fd >= 0)
        ask_watcher(fd);
    const uint64_t end = SDL_GetTicks64() + (timeout_ms > 0 ? timeout_ms : 0);
    SDL_Event e;
    while (keys.empty()) {
        if (timeout_ms < 0) {
            wait_event(&e);
        } else {
            const uint64_t now = SDL_GetTicks64();
            if (now >= end || !SDL_WaitEventTimeout(&e, (int)(end - now)))
                return -1;
        }
        if (e.type == fd_event) {
            polling = false;
            return 0;
        }
        handle(&e);
    }
    return 1;
}

void backend_delay(unsigned milliseconds)
{
    if (!window) { /* a pause before graphics start */
        SDL_Delay(milliseconds);
        return;
    }
    present_changes();
    const uint64_t end = SDL_GetTicks64() + milliseconds;
    SDL_Event e;
    for (uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64())
        if (SDL_WaitEventTimeout(&e, (int)std::min<uint64_t>(end - now, INT32_MAX)))
            handle(&e);
}
