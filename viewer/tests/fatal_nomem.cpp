// The dialog's and the cursor's windows when memory has run out: the
// program leaves graphics mode, prints its internal error with winerror on
// stderr and ends with status 1. Linked with malloc wrapped; each death test
// runs in a child that turns allocation off just before the call.
#include <gtest/gtest.h>

#include <cstdlib>

#include "viewer_fixture.h"

extern "C" void *__real_malloc(size_t size);

namespace
{
bool out_of_memory;
}

extern "C" void *__wrap_malloc(size_t size)
{
    return out_of_memory ? nullptr : __real_malloc(size);
}

namespace
{

class FatalTest : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        load(0, {{0, 0}, {1, 1}});
        start_papers(1);
    }
};

TEST_F(FatalTest, DialogWindowThatCannotBeMadeEndsTheProgram)
{
    EXPECT_EXIT((out_of_memory = true, gr_x_lim()), testing::ExitedWithCode(1),
                "^Internal error 110:1$");
    EXPECT_EXIT((out_of_memory = true, gr_y_lim()), testing::ExitedWithCode(1),
                "^Internal error 110:1$");
}

TEST_F(FatalTest, CursorWindowThatCannotBeMadeEndsTheProgram)
{
    EXPECT_EXIT((out_of_memory = true, gr_cursor()), testing::ExitedWithCode(1),
                "^\nInternal error: 111:1$");
}

} // namespace
