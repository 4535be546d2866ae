/* FILER when the points do not fit in memory: linked with realloc wrapped,
 * so that rows beyond a size cannot be had. The file is refused with its
 * line, the graph keeps what it held, and the next file still reads. In the
 * sanitizer build a block left behind shows as a leak. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "records.h"
#include "scratch.h"
#include "viewer_reset.h"

extern "C" void *__real_realloc(void *block, size_t size);

namespace
{
size_t refused_from = SIZE_MAX; /* blocks of this size or more are not given */
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    return size >= refused_from ? nullptr : __real_realloc(block, size);
}

namespace
{

std::string lines(int n)
{
    std::string s;
    for (int k = 0; k < n; k++)
        s += std::to_string(k) + "," + std::to_string(k % 7) + "\r\n";
    return s;
}

struct NomemCase {
    const char *what;
    int32_t limit;
    int points;          /* in the big file */
    size_t refused_from; /* bytes */
};

TEST(FilerNomem, AFileBeyondMemoryIsRefusedAndTheNextOneRead)
{
    const NomemCase cases[] = {
        {"read on threads", INT32_MAX, 300000, 1 << 20},
        {"read on one thread, growing", 60000, 60000, 256 << 10},
    };
    const ScratchDir dir("filer_nomem");
    const std::string big = dir.file("big.dat"), small = dir.file("small.dat");
    std::ofstream(small, std::ios::binary) << "1,2\r\n3,4\r\n";
    const int32_t saved = points_limit;
    for (const NomemCase &c : cases) {
        SCOPED_TRACE(c.what);
        viewer_reset();
        std::ofstream(big, std::ios::binary) << lines(c.points);
        points_limit = c.limit;
        ASSERT_EQ(fileR(0, small.c_str()), 0);
        refused_from = c.refused_from;
        testing::internal::CaptureStderr();
        const int result = fileR(0, big.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, big + ": punctele nu incap in memorie\n");
        EXPECT_STREQ(fileR_reason(), "punctele nu incap in memorie");
        EXPECT_EQ(graphs[0].points_nb, 2) << "the graph lost what it held";
        EXPECT_EQ(graphs[0].x[1], 3);
        EXPECT_EQ(graphs[0].ymax, 4);
        EXPECT_EQ(fileR(1, small.c_str()), 0) << "a small file after it";
        EXPECT_EQ(graphs[1].points_nb, 2);
        refused_from = SIZE_MAX;
    }
    points_limit = saved;
}

} // namespace
