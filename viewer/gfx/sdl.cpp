/* The SDL2 backend: the screen in a window titled "curbo", scaled by the
 * largest whole factor that fits the desktop, with crisp pixels and the
 * aspect kept when resized. The window is brought up to date whenever the
 * program waits for a key or pauses, and on expose; closing it ends the
 * program with status 0. Keys go through sdl_keys into a byte stream. */
#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "gfx.h"
#include "screen.h"
#include "sdl_keys.h"

static SDL_Window *window;
static SDL_Renderer *renderer;
static SDL_Texture *texture;
static uint32_t pixels[SCREEN_H][SCREEN_W];
static std::deque<unsigned char> keys;

static int window_scale(void)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    const int s = std::min(usable.w / SCREEN_W, usable.h / SCREEN_H);
    return s < 1 ? 1 : s;
}

static void present(void)
{
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const unsigned char *c = palette[screen[y][x]];
            pixels[y][x] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
        }
    SDL_UpdateTexture(texture, nullptr, pixels, sizeof pixels[0]);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

static void handle(const SDL_Event *e)
{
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

static void need_window(const char *message)
{
    if (!window)
        gfx_fatal(message);
}

static void wait_event(SDL_Event *e)
{
    if (!SDL_WaitEvent(e))
        gfx_fatal(SDL_GetError());
}

int backend_open(void)
{
    if (window)
        return grOk;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return grNotDetected;
    const int s = window_scale();
    window = SDL_CreateWindow("curbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_W * s,
                              SCREEN_H * s, SDL_WINDOW_RESIZABLE);
    if (window)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    SCREEN_W, SCREEN_H);
    if (!texture) {
        backend_close();
        return grNotDetected;
    }
    SDL_SetWindowMinimumSize(window, SCREEN_W, SCREEN_H);
    SDL_RenderSetLogicalSize(renderer, SCREEN_W, SCREEN_H);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_StartTextInput();
    return grOk;
}

void backend_close(void)
{
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    keys.clear();
    SDL_Quit();
}

int backend_getch(void)
{
    need_window("getch: no graphics window to read keys from");
    present();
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
    present();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(&e);
    return !keys.empty();
}

void backend_delay(unsigned milliseconds)
{
    if (!window) { /* a pause before graphics start */
        SDL_Delay(milliseconds);
        return;
    }
    present();
    const uint64_t end = SDL_GetTicks64() + milliseconds;
    SDL_Event e;
    for (uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64())
        if (SDL_WaitEventTimeout(&e, (int)std::min<uint64_t>(end - now, INT32_MAX)))
            handle(&e);
}
