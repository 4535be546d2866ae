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
#include <future>
#include <thread>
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

// The reader's thread held at its close, once it has read the whole file,
// until the test lets it go: the read is then under way for certain.
class HeldRead
{
  public:
    std::promise<void> entered;
    HeldRead()
    {
        on_close = [this] {
            entered.set_value();
            gone.wait_for(std::chrono::seconds(10)); // a read on the test's own thread goes on
        };
    }
    // a test that failed before letting it go leaves no thread behind
    ~HeldRead()
    {
        if (!let_go)
            go();
    }
    void go()
    {
        let_go = true;
        going.set_value();
    }
    // the reader has read the file and waits to end
    void reached()
    {
        ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)),
                  std::future_status::ready)
            << "the read never reached its close";
    }

  private:
    std::promise<void> going;
    std::shared_future<void> gone = going.get_future().share();
    bool let_go = false;
};

void rename_over(const std::string &bytes)
{
    put("d.dat.tmp", bytes);
    std::filesystem::rename("d.dat.tmp", "d.dat");
}

// The file replaced by bytes, and its read held at its end while a key
// typed meanwhile is answered.
void read_held_past_a_key(HeldRead &held, const std::string &bytes)
{
    rename_over(bytes);
    headless_push_key('k');
    ASSERT_EQ(watch_wait(), 1) << "the key waited for the read";
    held.reached();
    EXPECT_EQ(x_getch(), 'k');
}

// Keys typed while a file is read again are answered on the points shown;
// the new ones come when the read has ended.
TEST_F(WatchTest, KeysAreAnsweredWhileAFileIsReadAgain)
{
    HeldRead held;
    ASSERT_NO_FATAL_FAILURE(read_held_past_a_key(held, third));
    headless_push_key('m');
    ASSERT_EQ(watch_wait(), 1) << "a second key waited for the read";
    EXPECT_EQ(x_getch(), 'm');
    EXPECT_EQ(graphs[0].points_nb, 3) << "the read's points were shown before it ended";
    EXPECT_EQ(graphs[0].y[1], 3);
    held.go();
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_EQ(graphs[0].points_nb, 4);
    EXPECT_EQ(graphs[0].y[3], 9);
    EXPECT_EQ(papers[0].yzmax, 9) << "the y axis follows the new points";
}

// "i,k*i" for i below n
std::string lines(int n, int k)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += std::to_string(i) + "," + std::to_string(k * i) + "\r\n";
    return text;
}

// A file large enough for the reader's own threads: while it is read, the
// graph keeps every old point; then it holds every new one and no other.
TEST_F(WatchTest, TheNewPointsComeWholeOnceTheReadEnded)
{
    const int32_t saved = points_limit;
    points_limit = INT32_MAX;
    const int old_nb = 150000, new_nb = 400000;
    put("d.dat", lines(old_nb, 2));
    ASSERT_EQ(fileR(0, name), 0);
    complete_data(1, names);
    watch_start(1, names);
    HeldRead held;
    ASSERT_NO_FATAL_FAILURE(read_held_past_a_key(held, lines(new_nb, -3)));
    ASSERT_EQ(graphs[0].points_nb, old_nb);
    int wrong = 0;
    for (int i = 0; i < old_nb; i++)
        wrong += graphs[0].x[i] != i || graphs[0].y[i] != 2.0 * i;
    EXPECT_EQ(wrong, 0) << "old points changed while the file was read";
    held.go();
    ASSERT_EQ(watch_wait(), 0);
    ASSERT_EQ(graphs[0].points_nb, new_nb);
    wrong = 0;
    for (int i = 0; i < new_nb; i++)
        wrong += graphs[0].x[i] != i || graphs[0].y[i] != -3.0 * i;
    EXPECT_EQ(wrong, 0) << "points of the new file differ";
    EXPECT_EQ(graphs[0].ymin, -3.0 * (new_nb - 1));
    points_limit = saved;
}

// A file changed again while it is read: that read is never shown, and the
// one after it shows the last version.
TEST_F(WatchTest, AReadOvertakenByAChangeIsNotShown)
{
    HeldRead held;
    ASSERT_NO_FATAL_FAILURE(read_held_past_a_key(held, third));
    rename_over(second);
    held.go();
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_EQ(graphs[0].points_nb, 2) << "the overtaken read was shown";
    EXPECT_EQ(graphs[0].y[1], -1);
}

// R while a read is under way waits for it and reads the file itself.
TEST_F(WatchTest, RTakesOverTheReadUnderWay)
{
    HeldRead held;
    ASSERT_NO_FATAL_FAILURE(read_held_past_a_key(held, third));
    rename_over(second);
    std::thread let_go([&] { held.go(); });
    EXPECT_EQ(gr_reread(), 0);
    let_go.join();
    EXPECT_EQ(graphs[0].points_nb, 2);
    EXPECT_EQ(graphs[0].y[1], -1);
}

} // namespace
