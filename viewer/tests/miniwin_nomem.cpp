/* MINIWIN when memory runs out: linked with malloc wrapped, so that one
 * chosen allocation fails. In the sanitizer build a block left behind on a
 * failure path shows as a leak. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "viewer_reset.h"

extern "C" void *__real_malloc(size_t size);

namespace
{
int fail_after = -1; /* allocations still to succeed before one fails; -1 none */
}

extern "C" void *__wrap_malloc(size_t size)
{
    if (fail_after >= 0 && fail_after-- == 0)
        return nullptr;
    return __real_malloc(size);
}

namespace
{

class MiniwinNomemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(start_screen(), grOk);
        setfillstyle(EMPTY_FILL, getbkcolor());
    }
    void TearDown() override
    {
        fail_after = -1;
        closegraph();
    }
};

const char *lines[] = {"x = 1.5", "y = 2", nullptr};

TEST_F(MiniwinNomemTest, CreateReportsCodeOneForEitherBlock)
{
    for (int failing : {0, 1}) { /* the record, then the line table */
        winerror = -1;
        fail_after = failing;
        WIN *win = w_create(100, 100, lines);
        fail_after = -1;
        EXPECT_EQ(win, nullptr) << "allocation " << failing << " failed";
        EXPECT_EQ(winerror, 1) << "allocation " << failing << " failed";
        w_close(win);
    }
}

TEST_F(MiniwinNomemTest, ShowWithoutSaveBlockDrawsNothing)
{
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            putpixel(x, y, (x + y) % 16);
    WIN *win = w_create(100, 100, lines);
    ASSERT_NE(win, nullptr);

    fail_after = 0;
    EXPECT_EQ(w_show(win), 0);
    fail_after = -1;
    EXPECT_EQ(winerror, 1);
    EXPECT_EQ(win->onscreen, 0);
    EXPECT_EQ(win->bitmap, nullptr);
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            ASSERT_EQ(headless_pixel(x, y), (x + y) % 16)
                << "pixel (" << x << ", " << y << ") drawn";

    EXPECT_EQ(w_show(win), 1) << "once memory is back";
    EXPECT_EQ(winerror, 0);
    w_close(win);
}

} // namespace
