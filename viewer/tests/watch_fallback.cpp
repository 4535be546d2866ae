// WATCH without inotify: linked with inotify_init1 and inotify_add_watch
// wrapped, so that a test can refuse them as the user's limits (or a
// folder's permissions) do. The files are then looked at once a second, and
// every change is still read; the fallback is said once.
#include "inotify_refusal.h"
#include "watch_fixture.h"

#include <sys/inotify.h>

#include <cerrno>
#include <cstdint>

namespace
{

namespace fs = std::filesystem;

struct FallbackCase {
    const char *what;
    int init_fails, add_fails;
    const char *said; // on stderr when the watch starts
};

void PrintTo(const FallbackCase &c, std::ostream *os)
{
    *os << c.what;
}

const FallbackCase fallback_cases[] = {
    {"no instance left", EMFILE, 0,
     "curbo: inotify: Too many open files; verific fisierele o data pe secunda\n"},
    {"no watch left", 0, ENOSPC,
     "curbo: inotify: No space left on device; verific fisierele o data pe secunda\n"},
    {"the folder not readable", 0, EACCES,
     "curbo: inotify: Permission denied; verific fisierele o data pe secunda\n"},
};

class Fallback : public WatchTest, public testing::WithParamInterface<FallbackCase>
{
  protected:
    void TearDown() override
    {
        refuse_inotify(0, 0);
        WatchTest::TearDown();
    }
};

// Rewritten in place, deleted, written anew, renamed over: each read as
// with inotify, and the fallback said only at the start.
TEST_P(Fallback, EveryChangeIsStillRead)
{
    const FallbackCase &c = GetParam();
    refuse_inotify(c.init_fails, c.add_fails);
    testing::internal::CaptureStderr();
    watch("d.dat");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);

    put("d.dat", second);
    ASSERT_EQ(watch_wait(), 0) << "rewritten in place";
    EXPECT_EQ(graphs[0].points_nb, 2);

    fs::remove("d.dat");
    testing::internal::CaptureStderr();
    ASSERT_EQ(watch_wait(), 0) << "deleted";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "d.dat: No such file or directory\n");
    EXPECT_STREQ(menu_noted(), "d.dat: No such file or directory");

    put("d.dat", first);
    ASSERT_EQ(watch_wait(), 0) << "written anew";
    EXPECT_EQ(graphs[0].points_nb, 3);
    EXPECT_STREQ(menu_noted(), "");

    put("d.dat.tmp", second);
    fs::rename("d.dat.tmp", "d.dat");
    ASSERT_EQ(watch_wait(), 0) << "renamed over";
    EXPECT_EQ(graphs[0].points_nb, 2);
}

INSTANTIATE_TEST_SUITE_P(Watch, Fallback, testing::ValuesIn(fallback_cases));

} // namespace
