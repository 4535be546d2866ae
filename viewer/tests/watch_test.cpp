// WATCH: which inotify events touch a file, when a paper follows its graph,
// and what a change to a real file in a real folder does to the graph, its
// paper and the note, down to the page the main menu draws again.
#include "watch_fixture.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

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
    const TRANSFORM lin = scales[axis_start.scale].to;
    const FollowCase cases[] = {
        {"never opened", 0.123456789, 20, n, lin, 1},
        {"confirmed unchanged: the six digits the dialog shows", 0.123457, 20, n, lin, 1},
        {"a range of its own", 0.123457, 10, n, lin, 0},
        {"intervals of its own", 0.123456789, 20, (int16_t)(n + 1), lin, 0},
        {"logarithmic", 0.123456789, 20, n, scales[SCALE_LOG].to, 0},
    };
    for (const FollowCase &c : cases)
        EXPECT_EQ(axis_follows(c.zmin, c.zmax, c.nr_int, c.transform, 0.123456789, 20), c.follows)
            << c.what;
}

// The axis dialog confirmed field by field reads back the ends as it shows
// them; the axis must still follow its graph, whatever digits the ends have.
TEST_F(ViewerTest, AnAxisConfirmedAsTheDialogShowsItStillFollows)
{
    const struct {
        double low, high;
    } cases[] = {
        {1.0 / 3, 2.0 / 3},
        {-98765.4321, 0.000123456789},
        {7.77777777e-300, 12345678901.0},
        {-6.02214076e23, -1.602176634e-19},
        {0.5, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        load(0, {{c.low, 0}, {c.high, 1}});
        start_papers(1);
        push_keys({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER});
        ASSERT_EQ(gr_x_lim(), 0);
        const paperstrc &p = papers[0];
        EXPECT_EQ(axis_follows(p.xzmin, p.xzmax, p.nr_int_x, p.x_transform, c.low, c.high), 1)
            << "the window read back is " << p.xzmin << " .. " << p.xzmax;
    }
}

void rewrite()
{
    put("d.dat", second);
}

struct ChangeCase {
    const char *what;
    void (*set_up)(paperstrc *p); // what the user did in the dialogs
    std::function<void()> change;
    int16_t redrawn; // watch_wait's result: 0 re-read, 1 a key came first
    int16_t points_nb;
    double xzmin, xzmax, yzmin, yzmax;
    const char *note;
    const char *err; // on stderr, as at the start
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
    {"rewritten in place", nullptr, rewrite, 0, 2, 0, 4, -1, 5, "", ""},
    {"renamed over, as the simulator writes", nullptr,
     [] {
         put("d.dat.tmp", second);
         fs::rename("d.dat.tmp", "d.dat");
     },
     0, 2, 0, 4, -1, 5, "", ""},
    {"emptied, and left so: an empty graph", nullptr, [] { put("d.dat", ""); }, 0, 0,
     EMPTY_GRAPH_MIN, EMPTY_GRAPH_MAX, EMPTY_GRAPH_MIN, EMPTY_GRAPH_MAX, "", ""},
    {"deleted: the graph stays", nullptr, [] { fs::remove("d.dat"); }, 0, 3, 0, 2, 1, 3,
     "d.dat: No such file or directory", "d.dat: No such file or directory\n"},
    {"cut short: the graph stays, its points too", nullptr, [] { put("d.dat", "0,5\r\n4,-1"); }, 0,
     3, 0, 2, 1, 3, "d.dat: ultima linie neterminata", ""},
    {"refused: a value too long", nullptr,
     [] { put("d.dat", "0,1" + std::string(100, '0') + "\r\n"); }, 0, 3, 0, 2, 1, 3,
     "d.dat: numar prea lung (peste 24 de caractere)",
     "d.dat: numar prea lung (peste 24 de caractere)\n"},
    {"replaced by a FIFO: not opened, the graph stays", nullptr,
     [] {
         fs::remove("d.dat");
         ASSERT_EQ(mkfifo("d.dat", 0600), 0);
     },
     0, 3, 0, 2, 1, 3, "d.dat: nu este un fisier obisnuit", "d.dat: nu este un fisier obisnuit\n"},
    {"replaced by a link to a device", nullptr,
     [] {
         fs::remove("d.dat");
         fs::create_symlink("/dev/null", "d.dat");
     },
     0, 3, 0, 2, 1, 3, "d.dat: nu este un fisier obisnuit", "d.dat: nu este un fisier obisnuit\n"},
    {"a zoomed x axis keeps its range, y follows", zoom_x, rewrite, 0, 2, 0.5, 1.5, -1, 5, "", ""},
    {"y intervals set up: y keeps its range, x follows", more_y_intervals, rewrite, 0, 2, 0, 4, 1,
     3, "", ""},
    {"another file of the folder", nullptr, [] { put("e.dat", second); }, 1, 3, 0, 2, 1, 3, "", ""},
    {"the simulator's temporary file, not yet renamed", nullptr, [] { put("d.dat.tmp", second); },
     1, 3, 0, 2, 1, 3, "", ""},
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
    testing::internal::CaptureStderr();
    const int16_t redrawn = watch_wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    ASSERT_EQ(redrawn, c.redrawn);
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

// A writer on a thread of its own: step(k) for k = 0 .. n - 1, each after
// a pause of pause_ms(k). While it is at work, a wait that nothing ends
// waits for the end of a step begun after the wait began (a few seconds at
// most, then the wait aborts): that step's events are still unread. Once
// it is done, the first such wait gets a file of its own written beside
// (the watch reads the events queued before it along) and the next a key.
class Writer
{
  public:
    Writer(int n, std::function<int(int)> pause_ms, std::function<void(int)> step)
        : Thread([this, n, pause_ms, step] {
              for (int k = 0; k < n; k++) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(k)));
                  {
                      std::lock_guard<std::mutex> hold(Lock);
                      Started++;
                  }
                  step(k);
                  std::lock_guard<std::mutex> hold(Lock);
                  Finished++;
                  Stepped.notify_all();
              }
              std::lock_guard<std::mutex> hold(Lock);
              Done = true;
              Stepped.notify_all();
          })
    {
        running = this;
        headless_on_starved(wait_for_a_step);
    }
    ~Writer()
    {
        Thread.join();
        running = nullptr;
    }
    bool writing()
    {
        std::lock_guard<std::mutex> hold(Lock);
        return !Done;
    }

  private:
    static inline Writer *running;
    static void wait_for_a_step()
    {
        std::unique_lock<std::mutex> hold(running->Lock);
        const int begun = running->Started;
        running->Stepped.wait_for(hold, std::chrono::seconds(5),
                                  [begun] { return running->Done || running->Finished > begun; });
        if (running->Finished > begun || !running->Done)
            return;
        if (!running->Marked) {
            running->Marked = true;
            put("writer.done", "");
        } else {
            headless_push_key('q');
        }
    }
    std::mutex Lock;
    std::condition_variable Stepped;
    int Started = 0, Finished = 0;
    bool Done = false, Marked = false;
    std::thread Thread;
};

std::function<int(int)> every(int ms)
{
    return [ms](int) { return ms; };
}

// The points of every read taken, until the wait gets its key.
std::vector<int> reads_taken()
{
    std::vector<int> taken;
    while (watch_wait() == 0)
        taken.push_back(graphs[0].points_nb);
    EXPECT_EQ(x_getch(), 'q');
    return taken;
}

std::string lines(int n)
{
    std::string s;
    for (int k = 0; k < n; k++)
        s += std::to_string(k) + "," + std::to_string(k % 7) + "\r\n";
    return s;
}

void append(const char *file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// Emptied, then a line at a time, each step a moment after the one before:
// read once, whole, never empty or half written.
TEST_F(WatchTest, AFileWrittenInStepsIsReadOnceWhole)
{
    std::vector<int> taken;
    {
        Writer writer(6, every(20), [](int k) {
            if (k == 0)
                put("d.dat", "");
            else
                append("d.dat", lines(k).substr(lines(k - 1).size()));
        });
        taken = reads_taken();
    }
    EXPECT_EQ(taken, std::vector<int>{5});
    EXPECT_STREQ(menu_noted(), "");
}

// Appended to every 50 ms for 3 s, never quiet: read again all the same,
// each time up to a whole line, and at the end in full.
TEST_F(WatchTest, AFileThatNeverGoesQuietIsReadWhileItGrows)
{
    const int n = 60;
    std::vector<int> taken, while_writing;
    {
        Writer writer(n, every(50), [](int k) {
            if (k == 0)
                put("d.dat", lines(1));
            else
                append("d.dat", lines(k + 1).substr(lines(k).size()));
        });
        while (watch_wait() == 0) {
            taken.push_back(graphs[0].points_nb);
            if (writer.writing())
                while_writing.push_back(graphs[0].points_nb);
        }
        EXPECT_EQ(x_getch(), 'q');
    }
    EXPECT_GE(while_writing.size(), 2u) << "reads taken while the writer was at work";
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), n);
    EXPECT_STREQ(menu_noted(), "");
}

// Rewritten in place over and over, never quiet, and empty most of the
// time: 50 to 90 ms between the truncation and the write, 10 to 30 ms
// between the write and the next truncation (pauses of a fixed pseudo-
// random sequence, so that the reads fall at any moment). The reads taken
// are all of the whole file.
TEST_F(WatchTest, AFileRewrittenInPlaceIsNeverShownEmpty)
{
    std::minstd_rand pauses(20261224);
    std::vector<int> taken;
    {
        Writer writer(
            60,
            [&pauses](int k) {
                return k % 2 == 0 ? 10 + (int)(pauses() % 21) : 50 + (int)(pauses() % 41);
            },
            [](int k) { put("d.dat", k % 2 == 0 ? "" : lines(3)); });
        taken = reads_taken();
    }
    EXPECT_GE(taken.size(), 2u) << "reads taken";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), 0), 0) << "empty reads taken";
}

// Rewritten in place as a shell's "cat new > d.dat" does, every 150 ms: the
// settle time after one write ends just as the next truncation comes,
// whose event may reach the watch only after a read found the file empty.
TEST_F(WatchTest, AFileRewrittenAtTheSettleTimeIsNeverShownEmpty)
{
    std::vector<int> taken;
    {
        Writer writer(20, every(150), [](int k) {
            std::ofstream out("d.dat", std::ios::binary | std::ios::trunc);
            out << lines(3 + k % 2) << std::flush;
        });
        taken = reads_taken();
    }
    EXPECT_EQ(std::count(taken.begin(), taken.end(), 0), 0) << "empty reads taken";
}

// Renamed into place it is whole: read before the writer, 75 ms later,
// starts writing it in place, which is read once quiet.
TEST_F(WatchTest, AFileRenamedIntoPlaceIsReadAtOnce)
{
    put("d.dat.tmp", second);
    fs::rename("d.dat.tmp", "d.dat");
    std::vector<int> taken;
    {
        Writer writer(1, every(75), [](int) { put("d.dat", lines(4)); });
        taken = reads_taken();
    }
    EXPECT_EQ(taken, (std::vector<int>{2, 4}));
}

// Swapped for a FIFO and back by renames, over and over, while R reads it:
// a name found a file and then opened as the FIFO must not wait for a
// writer. Every read ends (the alarm fails the test otherwise), and each
// either takes the file or names the FIFO.
TEST_F(WatchTest, AFileSwappedForAFifoNeverHoldsARead)
{
    std::atomic<bool> done = false;
    std::thread swapper([&done] {
        for (int k = 0; k < 4000; k++) {
            if (k % 2 == 0)
                ASSERT_EQ(mkfifo("swap.tmp", 0600), 0);
            else
                put("swap.tmp", second);
            fs::rename("swap.tmp", "d.dat");
        }
        done = true;
    });
    testing::internal::CaptureStderr();
    int reads = 0;
    while (!done) {
        EXPECT_EQ(gr_reread(), 0);
        reads++;
    }
    swapper.join();
    std::istringstream said(testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(said, line);)
        EXPECT_EQ(line, "d.dat: nu este un fisier obisnuit");
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(graphs[0].points_nb == 2 || graphs[0].points_nb == 3) << graphs[0].points_nb;
}

struct FolderCase {
    const char *what;
    const char *file;
    void (*gone)();
    void (*back)(); // the new file holds the second points
};

// The folder is followed again without R: its note while it is gone, the
// new file once it is back, and every write after.
TEST_F(WatchTest, AFolderThatGoesIsFollowedOnceItIsBack)
{
    const FolderCase cases[] = {
        {"deleted and made anew", "d/f.dat", [] { fs::remove_all("d"); },
         [] {
             fs::create_directory("d");
             put("d/f.dat", second);
         }},
        {"moved away and made anew", "d/f.dat", [] { fs::rename("d", "d.old"); },
         [] {
             fs::create_directory("d");
             put("d/f.dat", second);
         }},
        {"two levels deleted and made anew", "a/b/f.dat", [] { fs::remove_all("a"); },
         [] {
             fs::create_directories("a/b");
             put("a/b/f.dat", second);
         }},
        {"made elsewhere with its file and moved in", "d/f.dat", [] { fs::remove_all("d"); },
         [] {
             fs::create_directory("d.new");
             put("d.new/f.dat", second);
             fs::rename("d.new", "d");
         }},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(c.file).parent_path());
        watch(c.file);
        c.gone();
        testing::internal::CaptureStderr();
        ASSERT_EQ(watch_wait(), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(menu_noted(), std::string(c.file) + ": No such file or directory");
        c.back();
        ASSERT_EQ(watch_wait(), 0) << "the new folder is not watched";
        EXPECT_EQ(graphs[0].points_nb, 2);
        EXPECT_STREQ(menu_noted(), "");
        put(c.file, lines(4));
        ASSERT_EQ(watch_wait(), 0);
        EXPECT_EQ(graphs[0].points_nb, 4);
        fs::remove_all("d.old");
    }
}

// All at once, before the watch looks: the file in the new folder is read,
// and so is every write after.
TEST_F(WatchTest, AFolderMadeAnewAtOnceIsFollowed)
{
    fs::create_directory("d");
    watch("d/f.dat");
    fs::remove_all("d");
    fs::create_directory("d");
    put("d/f.dat", second);
    ASSERT_EQ(watch_wait(), 0);
    EXPECT_EQ(graphs[0].points_nb, 2);
    put("d/f.dat", lines(4));
    ASSERT_EQ(watch_wait(), 0) << "the new folder is not watched";
    EXPECT_EQ(graphs[0].points_nb, 4);
}

// Started in a folder that is then deleted and made anew by its path (rm -rf
// run; mkdir run): the names given relative to it are read in the new one,
// by the watch and by R, and every write after is followed. Moved away
// rather than deleted, the folder's files are read where they went until a
// folder is back at its path.
TEST_F(WatchTest, TheWorkingFolderMadeAnewIsFollowed)
{
    const struct {
        const char *what;
        bool moved;      // moved away, not deleted
        bool file_after; // the file written once the folder is there, or with it
        bool by_r;       // read by R rather than by the watch
    } cases[] = {
        {"made anew, then its file written", false, true, false},
        {"made elsewhere with its file and moved in", false, false, false},
        {"made anew with its file, read by R", false, false, true},
        {"moved away and made anew", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path run = dir / "run";
        fs::create_directory(run);
        fs::current_path(run);
        watch("f.dat");
        if (c.moved)
            fs::rename(run, dir / "run.old");
        else
            fs::remove_all(run);
        const std::string why = c.moved ? "" : "f.dat: No such file or directory";
        if (!c.by_r) {
            testing::internal::CaptureStderr();
            ASSERT_EQ(watch_wait(), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), why.empty() ? "" : why + "\n");
            EXPECT_EQ(menu_noted(), why);
            EXPECT_EQ(graphs[0].points_nb, 3);
        }
        if (c.file_after) {
            fs::create_directory(run);
            put((run / "f.dat").c_str(), second);
        } else {
            fs::create_directory(dir / "run.new");
            put((dir / "run.new" / "f.dat").c_str(), second);
            fs::rename(dir / "run.new", run);
        }
        if (c.by_r)
            ASSERT_EQ(gr_reread(), 0);
        else
            ASSERT_EQ(watch_wait(), 0) << "the new folder is not watched";
        EXPECT_EQ(graphs[0].points_nb, 2) << "the file in the new folder is not read";
        EXPECT_STREQ(menu_noted(), "");
        put((run / "f.dat").c_str(), lines(4));
        ASSERT_EQ(watch_wait(), 0) << "a write in the new folder is not followed";
        EXPECT_EQ(graphs[0].points_nb, 4);
        put((run / "f.dat").c_str(), lines(5));
        ASSERT_EQ(watch_wait(), 0) << "the new folder is not watched";
        EXPECT_EQ(graphs[0].points_nb, 5);
        fs::current_path(dir);
        fs::remove_all(run);
        fs::remove_all(dir / "run.old");
    }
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
