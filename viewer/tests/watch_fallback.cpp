// WATCH without inotify: linked with inotify_init1 and inotify_add_watch
// wrapped, so that a test can refuse them as the user's limits (or a
// folder's permissions) do. The files are then looked at once a second, and
// every change is still read; the fallback is said once.
#include "watch_fixture.h"

#include <sys/inotify.h>

#include <cerrno>
#include <cstdint>

namespace
{
int init_fails, add_fails; // the errno each call fails with, 0 while it works
} // namespace

extern "C" int __real_inotify_init1(int flags);
extern "C" int __real_inotify_add_watch(int fd, const char *path, uint32_t mask);

extern "C" int __wrap_inotify_init1(int flags)
{
    if (init_fails == 0)
        return __real_inotify_init1(flags);
    errno = init_fails;
    return -1;
}

extern "C" int __wrap_inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    if (add_fails == 0)
        return __real_inotify_add_watch(fd, path, mask);
    errno = add_fails;
    return -1;
}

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
        init_fails = add_fails = 0;
        WatchTest::TearDown();
    }
};

// Rewritten in place, deleted, written anew, renamed over: each read as
// with inotify, and the fallback said only at the start.
TEST_P(Fallback, EveryChangeIsStillRead)
{
    const FallbackCase &c = GetParam();
    init_fails = c.init_fails;
    add_fails = c.add_fails;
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
