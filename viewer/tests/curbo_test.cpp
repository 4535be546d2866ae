// CURBO and RECORDS: the papers start-up gives each graph, the names kept for the
// legend, and the entry's walk over the command line (run in-process up to
// the main loop's Esc). Messages and statuses of the ways out are tested
// end to end on curbo-shot.
#include "entry.h"
#include "scratch.h"
#include "viewer_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct NameCase {
    const char *given;
    const char *kept;
};

TEST_F(ViewerTest, LongNamesKeepTheirEndWithinTheField)
{
    const NameCase cases[] = {
        {"a.dat", "a.dat"},
        {"", ""},
        {"12345678901234567890123456789", "12345678901234567890123456789"},
        {"123456789012345678901234567890", "...56789012345678901234567890"},
        {"/home/user/measurements/2024/run-07/probe_x.dat", "...ts/2024/run-07/probe_x.dat"},
    };
    for (const NameCase &c : cases) {
        char *names[] = {(char *)c.given};
        load(0, {});
        complete_data(1, names);
        EXPECT_STREQ(graphs[0].name, c.kept) << "from \"" << c.given << "\"";
        EXPECT_LE(strlen(graphs[0].name), sizeof graphs[0].name - 1);
    }
}

struct NameSetCase {
    const char *what;
    std::vector<const char *> given;
    std::vector<const char *> kept;
};

// Long names that end alike are cut where they differ, each text apart.
TEST_F(ViewerTest, LongNamesThatEndAlikeStayApart)
{
    const NameSetCase cases[] = {
        {"differing at their start",
         {"1-abcdefghijklmnopqrs-abcdefghijklmnopqrs.dat",
          "2-abcdefghijklmnopqrs-abcdefghijklmnopqrs.dat",
          "3-abcdefghijklmnopqrs-abcdefghijklmnopqrs.dat"},
         {"1-abcdefghijklmnopqrs-abcd...", "2-abcdefghijklmnopqrs-abcd...",
          "3-abcdefghijklmnopqrs-abcd..."}},
        {"differing in the middle",
         {"run/2024/a/probe_x_long_name_here.dat", "run/2024/b/probe_x_long_name_here.dat"},
         {"...a/probe_x_long_name_her...", "...b/probe_x_long_name_her..."}},
        {"one long, one short: the end tells them apart",
         {"x/abcdefghijklmnopqrstuvwxyz0123.dat", "q.dat"},
         {"...ijklmnopqrstuvwxyz0123.dat", "q.dat"}},
        {"differing just before the end that would be kept",
         {"aaaaaaaaaaaaaaaaaaaa/1bcdefghijklmnopqrstuvwxyz.dat",
          "aaaaaaaaaaaaaaaaaaaa/2bcdefghijklmnopqrstuvwxyz.dat"},
         {"...1bcdefghijklmnopqrstuvw...", "...2bcdefghijklmnopqrstuvw..."}},
    };
    for (const NameSetCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char *> names;
        for (size_t i = 0; i < c.given.size(); i++) {
            load((int16_t)i, {});
            names.push_back((char *)c.given[i]);
        }
        complete_data((int16_t)names.size(), names.data());
        for (size_t i = 0; i < c.kept.size(); i++) {
            EXPECT_STREQ(graphs[i].name, c.kept[i]) << "from \"" << c.given[i] << "\"";
            EXPECT_LE(strlen(graphs[i].name), sizeof graphs[i].name - 1);
        }
    }
}

TEST_F(ViewerTest, EachGraphGetsItsOwnPaperAtDefaultSettings)
{
    for (int16_t i = 0; i < MAXGRAPHS; i++)
        load(i, {{1.0 + i, -2.0 - i}, {5.0 + i, 7.0 + i}});
    start_papers(MAXGRAPHS);
    for (int16_t i = 0; i < MAXGRAPHS; i++) {
        const paperstrc &p = papers[i];
        SCOPED_TRACE("paper " + std::to_string(i));
        EXPECT_EQ(p.on_screen, i);
        EXPECT_EQ(p.marker, i + 1);
        EXPECT_EQ(p.show_axe, i == 0 ? 1 : 0);
        EXPECT_EQ(p.axe_x, 0);
        EXPECT_EQ(p.axe_y, 0);
        EXPECT_EQ(p.transp, 0);
        EXPECT_EQ(p.nr_int_x, 4);
        EXPECT_EQ(p.nr_int_y, 4);
        EXPECT_EQ(p.xzmin, 1.0 + i);
        EXPECT_EQ(p.xzmax, 5.0 + i);
        EXPECT_EQ(p.yzmin, -2.0 - i);
        EXPECT_EQ(p.yzmax, 7.0 + i);
        EXPECT_EQ(p.x_transform, normal);
        EXPECT_EQ(p.x_transforminv, normal);
        EXPECT_EQ(p.y_transform, normal);
        EXPECT_EQ(p.y_transforminv, normal);
    }
}

// A paper fitted on one axis takes its graph's extremes there and keeps
// everything else, on that paper and on the others.
TEST_F(ViewerTest, FittingOneAxisTakesItsGraphsExtremesAlone)
{
    const struct {
        const char *what;
        void (*fit)(int16_t);
        bool x;
    } cases[] = {{"x", fit_paper_x, true}, {"y", fit_paper_y, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("fitting ") + c.what);
        load(0, {{0, 0}, {1, 1}});
        load(1, {{-4, 9}, {6, -3}, {2, 5}});
        start_papers(2);
        for (paperstrc &p : papers) {
            p.xzmin = p.yzmin = 10;
            p.xzmax = p.yzmax = 20;
        }
        c.fit(1);
        EXPECT_EQ(papers[1].xzmin, c.x ? -4 : 10);
        EXPECT_EQ(papers[1].xzmax, c.x ? 6 : 20);
        EXPECT_EQ(papers[1].yzmin, c.x ? 10 : -3);
        EXPECT_EQ(papers[1].yzmax, c.x ? 20 : 9);
        EXPECT_EQ(papers[0].xzmin, 10) << "another paper";
        EXPECT_EQ(papers[0].yzmax, 20) << "another paper";
    }
}

// Each scale is found again by its transform, and its inverse undoes it;
// a transform of no scale counts as linear.
TEST(RecordsScales, EachRowIsATrueAndFindablePair)
{
    for (int16_t s = 0; s < SCALES_NB; s++) {
        const SCALE &sc = scales[s];
        SCOPED_TRACE(sc.name);
        EXPECT_EQ(scale_of(sc.to), s);
        for (int16_t t = 0; t < s; t++)
            EXPECT_STRNE(scales[t].name, sc.name) << "two scales share a name";
        for (double v : {-250.0, -1.0, 0.0, 0.5, 3.0, 1e6})
            EXPECT_NEAR(sc.back(sc.to(v)), v, 1e-9 * std::max(1.0, std::fabs(v))) << "at " << v;
    }
    EXPECT_EQ(scale_of([](double v) { return v * 2; }), SCALE_LIN);
    EXPECT_EQ(axis_start.scale, scale_of(normal)) << "axes start linear";
}

TEST_F(ViewerTest, GraphWithoutPointsStartsWithTheInvertedStartExtremes)
{
    load(0, {});
    start_papers(1);
    EXPECT_EQ(papers[0].xzmin, EMPTY_GRAPH_MIN);
    EXPECT_EQ(papers[0].xzmax, EMPTY_GRAPH_MAX);
    EXPECT_EQ(papers[0].yzmin, EMPTY_GRAPH_MIN);
    EXPECT_EQ(papers[0].yzmax, EMPTY_GRAPH_MAX);
}

// The entry on real files in a scratch folder, ended by Esc in the menu.
class EntryTest : public ViewerTest
{
  protected:
    fs::path dir, home;

    void SetUp() override
    {
        ViewerTest::SetUp();
        dir = scratch_folder("curbo_test");
        home = fs::current_path();
        fs::current_path(dir);
    }

    void TearDown() override
    {
        fs::current_path(home);
        fs::remove_all(dir);
        ViewerTest::TearDown();
    }

    static void write(const char *name, const char *text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }

    // curbo NAMES..., then the keys; returns what it wrote on stderr
    static std::string run(std::vector<const char *> names, const std::vector<Key> &keys)
    {
        names.insert(names.begin(), "curbo");
        names.push_back(nullptr);
        push_keys(keys);
        testing::internal::CaptureStderr();
        EXPECT_EQ(curbo_main((int)names.size() - 1, (char **)names.data()), 0);
        return testing::internal::GetCapturedStderr();
    }
};

const char wait_message[] = "\n    Asteptati, va rog, initializez datele.\n";

TEST_F(EntryTest, GoodFilesAreNumberedWithoutGapsAndEachFailurePauses)
{
    write("a.dat", "1,2\r\n3,4\r\n");
    write("c.dat", "5,6\r\n");
    write("d.dat", "7,8"); // the last y has no separator
    std::string err = run({"a.dat", "missing.dat", "c.dat", "d.dat"}, {KEY_RIGHT, KEY_ESC});

    EXPECT_EQ(err, std::string(wait_message) + "missing.dat: No such file or directory\n");
    ASSERT_EQ(headless_delay_count(), 2);
    EXPECT_EQ(headless_delay_at(0), 1500u);
    EXPECT_EQ(headless_delay_at(1), 1500u);
    EXPECT_STREQ(graphs[0].name, "a.dat");
    EXPECT_EQ(graphs[0].points_nb, 2);
    EXPECT_STREQ(graphs[1].name, "c.dat");
    EXPECT_EQ(graphs[1].points_nb, 1);
    EXPECT_EQ(papers[1].marker, 2);
    EXPECT_EQ(graphs[2].name[0], '\0') << "no third graph";
    EXPECT_EQ(actpaper, 1) << "Right makes the second of two papers active";
}

TEST_F(EntryTest, FilesAfterTheFifthGoodOneAreNotReadAndNamedOnStderr)
{
    const char *names[] = {"1.dat", "2.dat", "bad.dat", "3.dat", "4.dat",
                           "5.dat", "6.dat", "7.dat",   "8.dat"};
    for (const char *n : names)
        if (strcmp(n, "bad.dat") != 0)
            write(n, "0,1\r\n");
    std::vector<const char *> args(std::begin(names), std::end(names));
    std::string err = run(args, {KEY_LEFT, KEY_LEFT, KEY_ESC});

    EXPECT_EQ(err, std::string(wait_message) + "bad.dat: No such file or directory\n" +
                       "curbo - Maxim 5 grafice, nu se afiseaza: 6.dat 7.dat 8.dat\n");
    const char *kept[] = {"1.dat", "2.dat", "3.dat", "4.dat", "5.dat"};
    for (int i = 0; i < MAXGRAPHS; i++)
        EXPECT_STREQ(graphs[i].name, kept[i]) << "graph " << i;
    EXPECT_EQ(headless_delay_count(), 1);
    EXPECT_EQ(actpaper, 3) << "five papers: Left twice from 0 reaches 3";
}

TEST_F(EntryTest, TenNamesAreAccepted)
{
    std::vector<const char *> args;
    for (int i = 0; i < 10; i++)
        args.push_back("same.dat");
    write("same.dat", "0,1\r\n2,3\r\n");
    std::string err = run(args, {KEY_ESC});
    EXPECT_EQ(err.rfind(wait_message, 0), 0u) << err;
    EXPECT_STREQ(graphs[4].name, "same.dat");
}

} // namespace
