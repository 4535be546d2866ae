/* The data cursor fed with key sequences over a page of awkward graphs and
 * ranges: it reads no point beyond the graph's count, changes no record,
 * and once the main loop has drawn the page again without the curves, the
 * screen above the menu bar is exactly as it was before the cursor. */
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_page page;
    fuzz_page_build(page, data, size);

    paperstrc papers_before[MAXGRAPHS];
    memcpy(papers_before, papers, sizeof papers);
    const Snapshot before = snapshot_now();
    push_fuzz_keys(data, size);
    push_way_out();
    const int16_t result = gr_cursor();
    if (result != 0)
        fuzz_fail("gr_cursor returned %d", result);
    if (regen_flag != 0)
        fuzz_fail("regen_flag is %d after the cursor", regen_flag);
    if (memcmp(papers_before, papers, sizeof papers) != 0)
        fuzz_fail("the cursor changed a paper");
    gr_doit(page.n, actpaper);
    expect_same_screen(before, 0, 0, getmaxx(), getmaxy() - 26, "after the cursor ended");
    headless_clear_keys();
    return 0;
}
