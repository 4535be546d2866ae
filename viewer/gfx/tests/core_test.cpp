/* The core's drawing, checked pixel by pixel on the headless screen. */
#include <gtest/gtest.h>

#include "gfx.h"
#include "headless.h"

class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
};

TEST_F(Screen, LineIncludesBothEnds)
{
    line(10, 10, 20, 15);
    EXPECT_EQ(headless_pixel(10, 10), WHITE);
    EXPECT_EQ(headless_pixel(20, 15), WHITE);
}
