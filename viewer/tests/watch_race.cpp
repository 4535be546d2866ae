// WATCH against a writer that strikes while FILER reads: linked with open
// and close wrapped, so that a test can change the file right after the
// reader opened it and right before it closes it, moments no timing can
// hit. A read the file changed under is never taken: the graph keeps its
// points until the file reads whole.
#include "watch_fixture.h"

#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <utility>

extern "C" int __real_open(const char *path, int flags, ...);
extern "C" int __real_close(int fd);

namespace
{
// each done once, at the next read of d.dat
std::function<void()> on_open, on_close;
int watched_read = -1;
} // namespace

extern "C" int __wrap_open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    int fd = __real_open(path, flags, mode);
    if (fd >= 0 && strcmp(path, "d.dat") == 0 && (on_open || on_close)) {
        watched_read = fd;
        if (on_open)
            std::exchange(on_open, nullptr)();
    }
    return fd;
}

extern "C" int __wrap_close(int fd)
{
    if (fd == watched_read) {
        watched_read = -1;
        if (on_close)
            std::exchange(on_close, nullptr)();
    }
    return __real_close(fd);
}

namespace
{

void empty()
{
    put("d.dat", "");
}

const char third[] = "0,0\r\n1,1\r\n2,4\r\n3,9\r\n";

struct RaceCase {
    const char *what;
    void (*opened)();
    void (*closing)();
    int16_t points_nb; // of the first read taken
};

// Rewritten in place, and then the writer strikes during the read.
TEST_F(WatchTest, AReadTheFileChangedUnderIsNotTaken)
{
    const RaceCase cases[] = {
        {"emptied after the open, written before the close", empty, [] { put("d.dat", second); },
         2},
        {"emptied after the open and left so: an empty file", empty, nullptr, 0},
        {"appended to before the close", nullptr,
         [] { put("d.dat", std::string(third) + "4,16\r\n"); }, 5},
    };
    for (const RaceCase &c : cases) {
        SCOPED_TRACE(c.what);
        watch("d.dat");
        put("d.dat", third);
        on_open = c.opened;
        on_close = c.closing;
        ASSERT_EQ(watch_wait(), 0);
        EXPECT_FALSE(on_open || on_close) << "the read was not struck";
        EXPECT_EQ(graphs[0].points_nb, c.points_nb);
        EXPECT_STREQ(menu_noted(), "");
        on_open = on_close = nullptr;
    }
}

// R caught the same way keeps the graph; the watch takes the file once whole.
TEST_F(WatchTest, RCaughtByAWriterKeepsTheGraph)
{
    on_open = empty;
    on_close = [] { put("d.dat", second); };
    EXPECT_EQ(gr_reread(), 0);
    EXPECT_FALSE(on_open || on_close) << "the read was not struck";
    EXPECT_EQ(graphs[0].points_nb, 3);
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_EQ(graphs[0].points_nb, 2);
}

} // namespace
