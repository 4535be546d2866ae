/* The axis dialog fed with key sequences over a page of awkward graphs:
 * whatever is typed, the dialog ends, puts the screen back as it found it,
 * leaves the paper with a sound range, interval count and transform pair,
 * and the page redrawn in the new scale draws without a fault. */
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_page page;
    const bool y_axis = take_byte(data, size) & 1;
    fuzz_page_build(page, data, size);

    const paperstrc old = papers[actpaper];
    const grstrc *g = &graphs[old.on_screen];
    const Snapshot before = snapshot_now();
    push_fuzz_keys(data, size);
    push_way_out();
    const int16_t result = y_axis ? gr_y_lim() : gr_x_lim();
    if (result != 0)
        fuzz_fail("the dialog returned %d", result);
    expect_same_screen(before, 0, 0, getmaxx(), getmaxy(), "after the dialog closed");

    const paperstrc *p = &papers[actpaper];
    double lo = y_axis ? p->yzmin : p->xzmin, hi = y_axis ? p->yzmax : p->xzmax;
    double old_lo = y_axis ? old.yzmin : old.xzmin, old_hi = y_axis ? old.yzmax : old.xzmax;
    double data_lo = y_axis ? g->ymin : g->xmin, data_hi = y_axis ? g->ymax : g->xmax;
    if (!(lo < hi) && !(lo == data_lo && hi == data_hi) && !(lo == old_lo && hi == old_hi))
        fuzz_fail("range %g..%g is neither ordered, nor the data's, nor the old one", lo, hi);
    expect_sound_papers(page.n);

    gr_clear();
    gr_doit(page.n, actpaper);
    headless_clear_keys();
    return 0;
}
