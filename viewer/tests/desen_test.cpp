// DESEN: the axis dialog's row walk, read-back and confirmations, and the
// paper switching, driven through the headless key queue.
#include "viewer_fixture.h"

#include <clocale>
#include <cmath>

namespace
{

class DialogTest : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        load(0, {{0.5, -2}, {1, 0}, {4, 3}, {8, 1}});
        start_papers(1);
        // a zoomed paper, so that a fall-back to the extremes shows
        papers[0].xzmin = 2;
        papers[0].xzmax = 3;
        papers[0].yzmin = -1;
        papers[0].yzmax = 2;
        papers[0].nr_int_x = papers[0].nr_int_y = 6;
    }
};

struct DialogCase {
    const char *name; // the test's, by what differs
    const char *what;
    std::vector<Key> keys;
    double xzmin, xzmax;
    int16_t nr_int_x;
    bool log;
};

// Rows: 0 xmin, 1 xmax, 2 auto scale, 3 intervals, 4 type, 5 finish. From
// the last field, Enter Enter Enter walks type, finish, and confirms.
const DialogCase dialog_cases[] = {
    {"EscAtOnce", "Esc at once keeps the paper", {KEY_ESC}, 2, 3, 6, false},
    {"AllConfirmed",
     "every field confirmed as shown keeps the values",
     {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     2,
     3,
     6,
     false},
    {"NewRange",
     "a new range is stored",
     {"2.5", KEY_ENTER, "7", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     2.5,
     7,
     6,
     false},
    {"ReversedRange",
     "a reversed range falls back to the graph's extremes",
     {"5", KEY_ENTER, "1", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     0.5,
     8,
     6,
     false},
    {"EmptyRange",
     "an empty range falls back to the graph's extremes",
     {"4", KEY_ENTER, "4", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     0.5,
     8,
     6,
     false},
    {"SixDigits",
     "a value keeps the six significant digits of its text",
     {"0.123456789", KEY_ENTER, "1", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     0.123457,
     1,
     6,
     false},
    {"AutoScale",
     "auto scale fills the extremes and moves to the intervals",
     {KEY_ENTER, KEY_ENTER, KEY_ENTER, "7", KEY_ENTER, KEY_ENTER, KEY_ENTER},
     0.5,
     8,
     7,
     false},
    {"UpFromIntervals",
     "Up from the intervals skips auto scale",
     {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_UP, "9", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER,
      KEY_ENTER},
     2,
     9,
     6,
     false},
    {"UpOnAutoScale",
     "Up on auto scale goes to the high end",
     {KEY_ENTER, KEY_ENTER, KEY_UP, "9", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     2,
     9,
     6,
     false},
    {"DownOnFinish",
     "Down on finish wraps to the low end",
     {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_DOWN, "2.5", KEY_ENTER, KEY_ENTER,
      KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER},
     2.5,
     3,
     6,
     false},
    {"UpOnLowEnd",
     "Up on the low end wraps to finish",
     {"2.5", KEY_UP, KEY_ENTER},
     2.5,
     3,
     6,
     false},
    {"UpOnFinish",
     "Up on finish goes back to the type",
     {"2.5", KEY_UP, KEY_UP, "log", KEY_ENTER, KEY_ENTER},
     2.5,
     3,
     6,
     true},
    {"OtherKeysOnButton",
     "other keys keep a button row selected",
     {"2.5", KEY_ENTER, KEY_ENTER, "q", KEY_F1, KEY_LEFT, KEY_DOWN, KEY_ENTER, KEY_ENTER, "z",
      KEY_ENTER},
     2.5,
     3,
     6,
     false},
    {"CtrlMovesNoRow",
     "Ctrl with Up, Down, Home, End, PgUp or PgDn moves no row",
     {"2.5", KEY_CTRL_UP, KEY_CTRL_DOWN, KEY_CTRL_HOME, KEY_CTRL_END, KEY_CTRL_PGUP, KEY_CTRL_PGDN,
      KEY_ENTER, "7", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_CTRL_UP, KEY_CTRL_DOWN,
      KEY_ENTER},
     2.5,
     7,
     6,
     false},
    {"EscOnButton",
     "Esc on a button row keeps the paper",
     {"2.5", KEY_ENTER, KEY_ENTER, KEY_ESC},
     2,
     3,
     6,
     false},
    {"EscInIntervals",
     "Esc in the intervals discards a changed range",
     {"2.5", KEY_ENTER, "7", KEY_ENTER, KEY_DOWN, "5", KEY_ESC},
     2,
     3,
     6,
     false},
    {"Log", "log switches the scale", {KEY_UP, KEY_UP, "log", KEY_ENTER, KEY_ENTER}, 2, 3, 6, true},
    {"LogInCapitals",
     "LOG in capitals is no type",
     {KEY_UP, KEY_UP, "LOG", KEY_ENTER, KEY_ENTER},
     2,
     3,
     6,
     false},
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.what;
}

class DialogCases : public DialogTest, public testing::WithParamInterface<DialogCase>
{
};

TEST_P(DialogCases, StoresWhatTheRowWalkConfirms)
{
    const DialogCase &c = GetParam();
    push_keys(c.keys);
    EXPECT_EQ(gr_x_lim(), 0);
    EXPECT_DOUBLE_EQ(papers[0].xzmin, c.xzmin);
    EXPECT_DOUBLE_EQ(papers[0].xzmax, c.xzmax);
    EXPECT_EQ(papers[0].nr_int_x, c.nr_int_x);
    EXPECT_EQ(papers[0].x_transform, c.log ? ash10 : normal);
    EXPECT_EQ(papers[0].x_transforminv, c.log ? ash10inv : normal);
    // the y settings are the other dialog's
    EXPECT_EQ(papers[0].yzmin, -1);
    EXPECT_EQ(papers[0].yzmax, 2);
    EXPECT_EQ(papers[0].nr_int_y, 6);
    EXPECT_EQ(papers[0].y_transform, normal);
}

INSTANTIATE_TEST_SUITE_P(XDialog, DialogCases, testing::ValuesIn(dialog_cases),
                         [](const testing::TestParamInfo<DialogCase> &info) {
                             return std::string(info.param.name);
                         });

struct TextCase {
    const char *typed;
    double xzmin;
};

// Texts typed as the low end (high end 3): what is kept.
TEST_F(DialogTest, LowEndReadsTheDataGrammarAndNoInfinityOrNaN)
{
    const TextCase cases[] = {
        // clang-format off
        {"1.5", 1.5},
        {" -2e-1", -0.2},
        {".5", 0.5},
        {"+1.25e0x", 1.25},
        {"1e999", 2},
        {"-1e999", 2},
        {"nan", 2},
        {"inf", 2},
        {"abc", 2},
        {"", 2},
        {"0x1", 0},
        {"1,5", 1},
        // clang-format on
    };
    for (const TextCase &c : cases) {
        papers[0].xzmin = 2;
        papers[0].xzmax = 3;
        push_keys({c.typed, KEY_UP, KEY_ENTER});
        if (c.typed[0] == '\0') // an empty field: Backspace clears the old text
            push_keys({KEY_BS});
        gr_x_lim();
        EXPECT_DOUBLE_EQ(papers[0].xzmin, c.xzmin) << "typed \"" << c.typed << "\"";
    }
}

struct IntervalCase {
    const char *typed;
    int16_t stored;
};

TEST_F(DialogTest, IntervalCountBelowTwoBecomesFourAndIsCapped)
{
    const IntervalCase cases[] = {
        // clang-format off
        {"2", 2},
        {"1", 4},
        {"0", 4},
        {"-3", 4},
        {"99", 99},
        {"100", 99},
        {"250", 99},
        {"5000", 99},
        {"70000", 99},
        {"-70000", 4},
        {"abc", 6},
        {" 12x", 12},
        // clang-format on
    };
    for (const IntervalCase &c : cases) {
        papers[0].nr_int_x = 6;
        push_keys({KEY_ENTER, KEY_ENTER, KEY_DOWN, c.typed, KEY_ENTER, KEY_ENTER, KEY_ENTER});
        gr_x_lim();
        EXPECT_EQ(papers[0].nr_int_x, c.stored) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(DialogTest, LogThenLinSwitchesTheScaleBack)
{
    push_keys({KEY_UP, KEY_UP, "log", KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    ASSERT_EQ(papers[0].x_transform, ash10);
    push_keys({KEY_UP, KEY_UP, "lin", KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    EXPECT_EQ(papers[0].x_transform, normal);
    EXPECT_EQ(papers[0].x_transforminv, normal);

    push_keys({KEY_UP, KEY_UP, "log", KEY_ENTER, KEY_ENTER});
    gr_y_lim();
    push_keys({KEY_UP, KEY_UP, "log", KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    push_keys({KEY_UP, KEY_UP, "lin", KEY_ENTER, KEY_ENTER});
    gr_y_lim();
    EXPECT_EQ(papers[0].y_transform, normal);
    EXPECT_EQ(papers[0].y_transforminv, normal);
    EXPECT_EQ(papers[0].x_transform, ash10) << "y's lin is y's alone";
    EXPECT_EQ(papers[0].x_transforminv, ash10inv);
}

TEST_F(DialogTest, YDialogChangesOnlyTheYSettings)
{
    push_keys({"-1.5", KEY_ENTER, "1.5", KEY_ENTER, KEY_DOWN, "3", KEY_ENTER, "log", KEY_ENTER,
               KEY_ENTER});
    EXPECT_EQ(gr_y_lim(), 0);
    EXPECT_EQ(papers[0].yzmin, -1.5);
    EXPECT_EQ(papers[0].yzmax, 1.5);
    EXPECT_EQ(papers[0].nr_int_y, 3);
    EXPECT_EQ(papers[0].y_transform, ash10);
    EXPECT_EQ(papers[0].y_transforminv, ash10inv);
    EXPECT_EQ(papers[0].xzmin, 2);
    EXPECT_EQ(papers[0].xzmax, 3);
    EXPECT_EQ(papers[0].nr_int_x, 6);
    EXPECT_EQ(papers[0].x_transform, normal);

    push_keys({"9", KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    gr_y_lim();
    EXPECT_EQ(papers[0].yzmin, -2) << "a reversed y range falls back to the y extremes";
    EXPECT_EQ(papers[0].yzmax, 3);
}

TEST_F(DialogTest, DialogWorksOnTheActivePapersGraph)
{
    load(1, {{10, 0}, {20, 1}});
    start_papers(2);
    actpaper = 1;
    push_keys({"30", KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    EXPECT_EQ(papers[1].xzmin, 10) << "the fall-back takes graph 1's extremes";
    EXPECT_EQ(papers[1].xzmax, 20);
    EXPECT_EQ(papers[0].xzmin, 0.5) << "paper 0 is not touched";
}

// A process locale with a decimal comma must change nothing in the texts.
TEST_F(DialogTest, DecimalCommaLocaleChangesNothing)
{
    if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    papers[0].xzmin = 0.25;
    push_keys({KEY_ENTER, "2.75", KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    setlocale(LC_ALL, "C");
    EXPECT_EQ(papers[0].xzmin, 0.25);
    EXPECT_EQ(papers[0].xzmax, 2.75);
}

TEST_F(DialogTest, ClosedDialogLeavesTheScreenAsItWas)
{
    setcolor(LIGHTRED);
    for (int i = 0; i < 480; i += 3)
        line(0, i, 639, 479 - i);
    setcolor(WHITE);
    const Snapshot before;
    push_keys({"2.5", KEY_ENTER, "7", KEY_ENTER, KEY_ENTER, KEY_ESC});
    gr_x_lim();
    EXPECT_EQ(box_diff(before, 0, 0, 639, 479), "") << "after Esc";
    push_keys({"2.5", KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    gr_x_lim();
    EXPECT_EQ(box_diff(before, 0, 0, 639, 479), "") << "after confirming";
}

struct SwitchCase {
    int16_t papers_nb;
    int16_t from;
    int key;
    int16_t to;
};

TEST_F(ViewerTest, PageSwitchMovesTheActivePaperRoundTheRing)
{
    const SwitchCase cases[] = {
        // clang-format off
        {1, 0, KEY_LEFT, 0},
        {1, 0, KEY_RIGHT, 0},
        {3, 0, KEY_LEFT, 2},
        {3, 2, KEY_RIGHT, 0},
        {3, 1, KEY_RIGHT, 2},
        {3, 1, KEY_LEFT, 0},
        {3, 0, KEY_CTRL_LEFT, 2},
        {3, 2, KEY_CTRL_RIGHT, 0},
        {5, 4, KEY_RIGHT, 0},
        // clang-format on
    };
    for (const SwitchCase &c : cases) {
        for (int16_t i = 0; i < c.papers_nb; i++)
            load(i, {{0, 0}, {1, 1}});
        start_papers(c.papers_nb);
        // desen sets the paper count; Esc ends it after the one switch
        papers[0].show_axe = 0;
        papers[c.from].show_axe = 1;
        actpaper = c.from;
        push_keys({c.key, KEY_ESC});
        desen(c.papers_nb);
        EXPECT_EQ(actpaper, c.to) << c.papers_nb << " papers, from " << c.from << ", key " << c.key;
        for (int16_t i = 0; i < c.papers_nb; i++)
            EXPECT_EQ(papers[i].show_axe, i == c.to ? 1 : 0) << "paper " << i;
    }
}

} // namespace
