/* gr_gets fed with key sequences: a field of any width on any row of the
 * screen (its left end on the screen, its top not above it), a buffer of
 * any capacity holding a shorter text. The editor must stay inside the
 * caller's buffer (allocated to its exact size), return -1 or the text's
 * length, give back the full-screen viewport, and draw nothing outside its
 * field. */
#include "fuzz.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const int16_t buflen = (int16_t)(2 + data[0] % 80);
    const int16_t screenlen = (int16_t)(data[1] * 3 - 20);
    const int fx = data[2] * 640 / 256, fy = 8 + data[3] * 472 / 256;
    const size_t textlen = data[4] % (buflen - 1); /* shorter than buflen - 1 */
    data += 5;
    size -= 5;
    if (size < textlen)
        return 0;

    static bool started = false;
    if (!started) {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        started = true;
    }
    headless_clear_keys();
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    setcolor(WHITE);
    setfillstyle(EMPTY_FILL, BLACK);
    cleardevice();
    for (int x = 0; x < 640; x += 7) /* something to overdraw */
        line(x, 0, 639 - x, 479);

    std::unique_ptr<char[]> buffer(new char[buflen]);
    for (size_t i = 0; i < textlen; i++)
        buffer[i] = data[i] != 0 ? (char)data[i] : 'a';
    buffer[textlen] = '\0';
    const std::string text(buffer.get());
    /* Enter, Up or Down first end the editing with the text as it was */
    const int first_key = size > textlen ? fuzz_key(data[textlen]) : KEY_ENTER;
    const bool kept = first_key == KEY_ENTER || first_key == KEY_UP || first_key == KEY_DOWN;
    push_fuzz_keys(data + textlen, size - textlen);
    headless_push_key(KEY_ENTER); /* the scan code of a trailing 0 */
    headless_push_key(KEY_ENTER);

    const Snapshot before = snapshot_now();
    moveto(fx, fy);
    int16_t lastkey = -1;
    const int16_t result = gr_gets(buffer.get(), buflen, screenlen, &lastkey);

    const void *nul = memchr(buffer.get(), '\0', buflen);
    if (nul == nullptr)
        fuzz_fail("the text is not terminated inside its %d-byte buffer", buflen);
    const int16_t len = (int16_t)((const char *)nul - buffer.get());
    if (result == -1) {
        if (lastkey != KEY_ESC)
            fuzz_fail("returned -1 with lastkey %d", lastkey);
    } else if (result != len || result > buflen - 1) {
        fuzz_fail("returned %d for a text of %d characters in %d bytes", result, len, buflen);
    } else if (kept && buffer.get() != text) {
        fuzz_fail("first key %d changed \"%s\" into \"%s\"", first_key, text.c_str(), buffer.get());
    }

    viewporttype vp;
    getviewsettings(&vp);
    if (vp.left != 0 || vp.top != 0 || vp.right != getmaxx() || vp.bottom != getmaxy() ||
        vp.clip != 1)
        fuzz_fail("viewport left at (%d, %d)-(%d, %d) clip %d", vp.left, vp.top, vp.right,
                  vp.bottom, vp.clip);

    /* nothing outside the field, as its viewport covers it, has changed */
    const int cells = screenlen / textwidth("M") < 1 ? 1 : screenlen / textwidth("M");
    const int left = fx, right = fx + cells * textwidth("M");
    const int top = fy - textheight("H"), bottom = fy;
    expect_same_screen(before, 0, 0, getmaxx(), top - 1, "above the field");
    expect_same_screen(before, 0, bottom + 1, getmaxx(), getmaxy(), "below the field");
    expect_same_screen(before, 0, top, left - 1, bottom, "left of the field");
    expect_same_screen(before, right + 1, top, getmaxx(), bottom, "right of the field");
    return 0;
}
