// WATCH: which inotify events touch a file, when a paper follows its graph,
// and what a change to a real file in a real folder does to the graph, its
// paper and the note, down to the page the main menu draws again.
#include "viewer_fixture.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace
{

struct TouchCase {
    const char *what;
    uint32_t mask;
    const char *name;
    int16_t touches;
};

TEST(WatchTouches, TellsTheEventsThatConcernAFile)
{
    const TouchCase cases[] = {
        {"rewritten in place", IN_MODIFY, "d.dat", 1},
        {"closed after writing", IN_CLOSE_WRITE, "d.dat", 1},
        {"renamed over", IN_MOVED_TO, "d.dat", 1},
        {"renamed away", IN_MOVED_FROM, "d.dat", 1},
        {"deleted", IN_DELETE, "d.dat", 1},
        {"created", IN_CREATE, "d.dat", 1},
        {"its mode changed", IN_ATTRIB, "d.dat", 1},
        {"the simulator's temporary file", IN_CLOSE_WRITE, "d.dat.tmp", 0},
        {"another file", IN_MODIFY, "e.dat", 0},
        {"a name it begins with", IN_MODIFY, "d.da", 0},
        {"only opened", IN_OPEN, "d.dat", 0},
        {"events lost", IN_Q_OVERFLOW, "", 1},
        {"the folder deleted", IN_DELETE_SELF, "", 1},
        {"the folder no longer watched", IN_IGNORED, "", 1},
    };
    for (const TouchCase &c : cases)
        EXPECT_EQ(watch_touches(c.mask, c.name, "d.dat"), c.touches) << c.what;
}

struct FollowCase {
    const char *what;
    double zmin, zmax;
    int16_t nr_int;
    TRANSFORM transform;
    int16_t follows;
};

// The graph's extremes are 0.123456789 and 20.
TEST(AxisFollows, WhileTheAxisKeepsItsStartSettings)
{
    const int16_t n = axis_start.nr_int;
    const TRANSFORM lin = axis_start.transform;
    const FollowCase cases[] = {
        {"never opened", 0.123456789, 20, n, lin, 1},
        {"confirmed unchanged: the six digits the dialog shows", 0.123457, 20, n, lin, 1},
        {"a range of its own", 0.123457, 10, n, lin, 0},
        {"intervals of its own", 0.123456789, 20, (int16_t)(n + 1), lin, 0},
        {"logarithmic", 0.123456789, 20, n, ash10, 0},
    };
    for (const FollowCase &c : cases)
        EXPECT_EQ(axis_follows(c.zmin, c.zmax, c.nr_int, c.transform, 0.123456789, 20), c.follows)
            << c.what;
}

// x 0..2, y 1..3, and x 0..4, y -1..5
const char first[] = "0,1\r\n1,3\r\n2,2\r\n";
const char second[] = "0,5\r\n4,-1\r\n";

void put(const char *file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

void rewrite()
{
    put("d.dat", second);
}

class WatchTest : public ViewerTest
{
  protected:
    fs::path home, dir;
    char name[8] = "d.dat";
    char *names[1] = {name};

    void SetUp() override
    {
        ViewerTest::SetUp();
        home = fs::current_path();
        char tmpl[] = "/tmp/watch_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        put("d.dat", first);
        ASSERT_EQ(fileR(0, name), 0);
        complete_data(1, names);
        watch_start(1, names);
        headless_on_starved(key_comes);
    }
    void TearDown() override
    {
        watch_stop();
        fs::current_path(home);
        fs::remove_all(dir);
        ViewerTest::TearDown();
    }

    // the wait ends with a key when nothing was re-read
    static void key_comes()
    {
        headless_push_key('q');
    }
};

struct ChangeCase {
    const char *what;
    void (*set_up)(paperstrc *p); // what the user did in the dialogs
    std::function<void()> change;
    int16_t redrawn; // watch_wait's result: 0 re-read, 1 a key came first
    int16_t points_nb;
    double xzmin, xzmax, yzmin, yzmax;
    const char *note;
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.what;
}

void zoom_x(paperstrc *p)
{
    p->xzmin = 0.5;
    p->xzmax = 1.5;
}

void more_y_intervals(paperstrc *p)
{
    p->nr_int_y = 6;
}

const ChangeCase change_cases[] = {
    {"rewritten in place", nullptr, rewrite, 0, 2, 0, 4, -1, 5, ""},
    {"renamed over, as the simulator writes", nullptr,
     [] {
         put("d.dat.tmp", second);
         fs::rename("d.dat.tmp", "d.dat");
     },
     0, 2, 0, 4, -1, 5, ""},
    {"deleted: the graph stays", nullptr, [] { fs::remove("d.dat"); }, 0, 3, 0, 2, 1, 3,
     "d.dat: No such file or directory"},
    {"cut short: the graph stays, its points too", nullptr, [] { put("d.dat", "0,5\r\n4,-1"); }, 0,
     3, 0, 2, 1, 3, "d.dat: ultima linie neterminata"},
    {"refused: a value too long", nullptr,
     [] { put("d.dat", "0,1" + std::string(100, '0') + "\r\n"); }, 0, 3, 0, 2, 1, 3,
     "d.dat: numar prea lung (peste 24 de caractere)"},
    {"replaced by a FIFO: not opened, the graph stays", nullptr,
     [] {
         fs::remove("d.dat");
         ASSERT_EQ(mkfifo("d.dat", 0600), 0);
     },
     0, 3, 0, 2, 1, 3, "d.dat: nu este un fisier obisnuit"},
    {"a zoomed x axis keeps its range, y follows", zoom_x, rewrite, 0, 2, 0.5, 1.5, -1, 5, ""},
    {"y intervals set up: y keeps its range, x follows", more_y_intervals, rewrite, 0, 2, 0, 4, 1,
     3, ""},
    {"another file of the folder", nullptr, [] { put("e.dat", second); }, 1, 3, 0, 2, 1, 3, ""},
    {"the simulator's temporary file, not yet renamed", nullptr, [] { put("d.dat.tmp", second); },
     1, 3, 0, 2, 1, 3, ""},
};

class Changes : public WatchTest, public testing::WithParamInterface<ChangeCase>
{
};

TEST_P(Changes, ReachTheGraphAndItsPaperByTheRules)
{
    const ChangeCase &c = GetParam();
    if (c.set_up)
        c.set_up(&papers[0]);
    c.change();
    ASSERT_EQ(watch_wait(), c.redrawn);
    if (c.redrawn == 1) {
        EXPECT_EQ(x_getch(), 'q');
    }
    EXPECT_EQ(graphs[0].points_nb, c.points_nb);
    if (c.points_nb == 3) { // the rows the reader filled before it failed are put back
        EXPECT_EQ(graphs[0].x[1], 1);
    }
    EXPECT_EQ(papers[0].xzmin, c.xzmin);
    EXPECT_EQ(papers[0].xzmax, c.xzmax);
    EXPECT_EQ(papers[0].yzmin, c.yzmin);
    EXPECT_EQ(papers[0].yzmax, c.yzmax);
    EXPECT_STREQ(menu_noted(), c.note);
}

INSTANTIATE_TEST_SUITE_P(Watch, Changes, testing::ValuesIn(change_cases));

TEST_F(WatchTest, AFileThatReadsAgainTakesItsNoteAway)
{
    fs::remove("d.dat");
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_STREQ(menu_noted(), "d.dat: No such file or directory");
    rewrite();
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_STREQ(menu_noted(), "");
    EXPECT_EQ(graphs[0].points_nb, 2);
}

TEST_F(WatchTest, ALinkIsFollowedToItsFile)
{
    fs::create_directory("elsewhere");
    put("elsewhere/real.dat", first);
    fs::remove("d.dat");
    fs::create_symlink("elsewhere/real.dat", "d.dat");
    watch_start(1, names);
    put("elsewhere/real.dat", second);
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_EQ(graphs[0].points_nb, 2);
}

// R reads at once, and takes the events already queued along
TEST_F(WatchTest, RReadsAtOnceAndTakesTheQueuedEvents)
{
    rewrite();
    EXPECT_EQ(gr_reread(), 0);
    EXPECT_EQ(graphs[0].points_nb, 2);
    EXPECT_EQ(papers[0].xzmax, 4);
    EXPECT_EQ(watch_wait(), 1) << "the file was read a second time";
    EXPECT_EQ(x_getch(), 'q');
}

// The whole main loop: a file rewritten while the menu waits gives the page a
// fresh start on the new file gives; a file deleted shows its note until the
// next key.
int step;
bool note_shown, note_gone;

bool second_line_blank()
{
    for (int y = 465; y < 479; y++)
        for (int x = 0; x < 640; x++)
            if (headless_pixel(x, y) != BLACK)
                return false;
    return true;
}

void rewrite_then_esc()
{
    if (step++ == 0)
        rewrite();
    else
        headless_push_key(KEY_ESC);
}

void delete_then_keys()
{
    switch (step++) {
    case 0:
        fs::remove("d.dat");
        break;
    case 1:
        note_shown = !second_line_blank();
        headless_push_key('q');
        break;
    default:
        note_gone = second_line_blank();
        headless_push_key(KEY_ESC);
    }
}

TEST_F(WatchTest, TheMainMenuDrawsTheNewPage)
{
    step = 0;
    headless_on_starved(rewrite_then_esc);
    desen(1);
    const Snapshot reloaded;

    viewer_reset();
    headless_on_starved(starved);
    gr_init();
    ASSERT_EQ(fileR(0, name), 0);
    complete_data(1, names);
    push_keys({KEY_ESC});
    desen(1);
    EXPECT_EQ(box_diff(reloaded, 0, 0, 639, 479), "");
}

TEST_F(WatchTest, TheNoteShowsUntilTheNextKey)
{
    step = 0;
    note_shown = note_gone = false;
    headless_on_starved(delete_then_keys);
    desen(1);
    EXPECT_TRUE(note_shown);
    EXPECT_TRUE(note_gone);
    EXPECT_EQ(graphs[0].points_nb, 3);
}

} // namespace
