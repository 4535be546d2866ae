// curbo-shot end to end: curbo's messages, streams and exit statuses, the
// tool's own key-script errors, and the screens after key scripts, compared
// with each other and with goldens made by curbo-shot itself. Runs in the
// data folder, so the legend shows short names.
// Set CURBO_SHOT_UPDATE=1 to write the goldens anew (then look at them).
#include "program_run.h"

#include "gfx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Each test has a folder of its own: CTest runs them side by side.
fs::path scratch_dir;

// curbo-shot [--keys KEYS] OUT FILES...
RunResult shot(const std::string &out, const std::string &keys,
               const std::vector<std::string> &files, bool with_keys = true)
{
    std::vector<std::string> args = {CURBO_SHOT};
    if (with_keys)
        args.insert(args.end(), {"--keys", keys});
    args.push_back(out);
    args.insert(args.end(), files.begin(), files.end());
    return run(args);
}

// Empty when the pictures are the same, else png_compare's first difference.
std::string png_diff(const fs::path &got, const fs::path &want)
{
    RunResult r = run({PNG_COMPARE, got.string(), want.string(), "1"});
    return r.status == 0 ? "" : r.out + r.err;
}

const char wait_message[] = "\n    Asteptati, va rog, initializez datele.\n";
const std::vector<std::string> three = {"unda.dat", "crestere.dat", "rampa.dat"};

class ShotTest : public testing::Test
{
  protected:
    fs::path home;

    void SetUp() override
    {
        home = fs::current_path();
        const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(t->test_suite_name()) + "." + t->name();
        for (char &ch : name)
            if (!isalnum((unsigned char)ch) && ch != '.')
                ch = '_';
        scratch_dir = fs::path(SCRATCH_DIR) / name;
        fs::create_directories(scratch_dir);
        fs::current_path(DATA_DIR);
    }
    void TearDown() override
    {
        fs::current_path(home);
    }

    static fs::path scratch(const std::string &name)
    {
        return scratch_dir / name;
    }
};

struct MessageCase {
    const char *what;
    std::vector<std::string> files;
    std::string out, err;
    int status;
};

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.what;
}

const MessageCase message_cases[] = {
    {"eleven names, refused before any is opened",
     {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
     "curbo - Prea multe fisiere\n",
     "",
     1},
    {"no file reads",
     {"lipsa.dat", "fara_sfarsit.dat"},
     "curbo -  Nici un fisier corect",
     std::string(wait_message) + "lipsa.dat: No such file or directory\n",
     1},
    {"a good file among bad ones",
     {"lipsa.dat", "rampa.dat", "fara_sfarsit.dat"},
     "",
     std::string(wait_message) + "lipsa.dat: No such file or directory\n",
     0},
    {"more than five good files",
     {"unda.dat", "unda.dat", "unda.dat", "lipsa.dat", "unda.dat", "rampa.dat", "rampa.dat",
      "crestere.dat"},
     "",
     std::string(wait_message) + "lipsa.dat: No such file or directory\n" +
         "curbo - Maxim 5 grafice, nu se afiseaza: rampa.dat crestere.dat\n",
     0},
};

class Messages : public ShotTest, public testing::WithParamInterface<MessageCase>
{
};

// Esc ends the main loop; the screen is written on every way out.
TEST_P(Messages, AsCurboPrintsThemWithItsStatus)
{
    const MessageCase &c = GetParam();
    fs::remove(scratch("msg.png"));
    RunResult r = shot(scratch("msg.png").string(), "Esc", c.files);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(fs::exists(scratch("msg.png"))) << "no screen written";
}

INSTANTIATE_TEST_SUITE_P(Shot, Messages, testing::ValuesIn(message_cases));

TEST_F(ShotTest, WaitingWithNoKeyLeftWritesTheScreenAndEndsWithZero)
{
    fs::remove(scratch("wait.png"));
    RunResult r = shot(scratch("wait.png").string(), "", {"rampa.dat"}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, wait_message);
    EXPECT_TRUE(fs::exists(scratch("wait.png")));
}

struct ToolErrorCase {
    std::vector<std::string> args;
    std::string err;
};

TEST_F(ShotTest, BadCommandLinesAndKeyNamesEndWithTwo)
{
    const std::string usage =
        "folosire: curbo-shot [--keys \"TASTE\"] [--points N|all] [--] OUT.png FISIER...\n";
    const std::string out = scratch("bad.png").string();
    const auto unknown = [](const std::string &word) {
        return "curbo-shot: nume de tasta necunoscut \"" + word + "\"\n";
    };
    const ToolErrorCase cases[] = {
        {{}, usage},
        {{"--keys"}, usage},
        {{"--keys", "Esc"}, usage},
        {{"--key", "Esc", out, "rampa.dat"}, usage},
        {{out}, usage},
        {{"--keys", "Esc", out}, usage},
        {{scratch("bad.dat").string(), "rampa.dat"}, usage},
        {{"--points", out, "rampa.dat"}, usage},
        {{"--points", "0", out, "rampa.dat"}, usage},
        {{"--points", "-5", out, "rampa.dat"}, usage},
        {{"--points", "12x", out, "rampa.dat"}, usage},
        {{"--points", "", out, "rampa.dat"}, usage},
        {{"--points", "All", out, "rampa.dat"}, usage},
        {{"--points", "2147483648", out, "rampa.dat"}, usage},
        {{"--keys", "x Escape", out, "rampa.dat"}, unknown("Escape")},
        {{"--keys", "esc", out, "rampa.dat"}, unknown("esc")},
        {{"--keys", "ENTER", out, "rampa.dat"}, unknown("ENTER")},
        {{"--keys", "Ctrl+Up", out, "rampa.dat"}, unknown("Ctrl+Up")},
        {{"--keys", "F11", out, "rampa.dat"}, unknown("F11")},
        {{"--keys", "PgDown", out, "rampa.dat"}, unknown("PgDown")},
        {{"--keys", "x Up Up LOG Log", out, "rampa.dat"}, unknown("Log")},
    };
    for (const ToolErrorCase &c : cases) {
        std::vector<std::string> args = {CURBO_SHOT};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run(args);
        std::string line;
        for (const std::string &a : c.args)
            line += " " + a;
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_EQ(r.err, c.err) << line;
        EXPECT_EQ(r.out, "") << line;
    }
}

// Each key name types the key it names, and another word its characters.
// curbo ignores some keys (PgUp and PgDn alike), so the codes are read
// from curbo-shot's entry over a key echo.
TEST_F(ShotTest, EachKeyNameTypesItsKey)
{
    const struct {
        const char *word;
        std::vector<int> codes;
    } cases[] = {
        {"Left", {KEY_LEFT}},
        {"Right", {KEY_RIGHT}},
        {"Up", {KEY_UP}},
        {"Down", {KEY_DOWN}},
        {"Ins", {KEY_INS}},
        {"Del", {KEY_DEL}},
        {"Home", {KEY_HOME}},
        {"End", {KEY_END}},
        {"PgUp", {KEY_PGUP}},
        {"PgDn", {KEY_PGDN}},
        {"Enter", {KEY_ENTER}},
        {"Esc", {KEY_ESC}},
        {"BS", {KEY_BS}},
        {"Tab", {KEY_TAB}},
        {"Space", {' '}},
        {"F1", {KEY_F1}},
        {"F2", {KEY_F2}},
        {"F3", {KEY_F3}},
        {"F4", {KEY_F4}},
        {"F5", {KEY_F5}},
        {"F6", {KEY_F6}},
        {"F7", {KEY_F7}},
        {"F8", {KEY_F8}},
        {"F9", {KEY_F9}},
        {"F10", {KEY_F10}},
        {"Ctrl+Left", {KEY_CTRL_LEFT}},
        {"Ctrl+Right", {KEY_CTRL_RIGHT}},
        {"x0.5", {'x', '0', '.', '5'}}, // not a name: typed
    };
    std::string script;
    for (const auto &c : cases)
        script += std::string(" ") + c.word;
    RunResult r = run({KEY_ECHO, "--keys", script, scratch("keys.png").string(), "unused.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream typed(r.out);
    for (const auto &c : cases) {
        std::vector<int> got(c.codes.size(), -1);
        for (int &code : got)
            typed >> code;
        EXPECT_EQ(got, c.codes) << c.word;
    }
    EXPECT_TRUE((typed >> std::ws).eof()) << "more keys typed than named: " << r.out;
}

// The words after `start` up to the next line that starts with `end`.
std::vector<std::string> words_between(const std::string &text, const std::string &start,
                                       const std::string &end)
{
    std::vector<std::string> words;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line.find(start) == std::string::npos) {
    }
    while (std::getline(lines, line) && !line.starts_with(end)) {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    return words;
}

// The manual page lists the key names that the help text, made from the
// table, lists: the same names in the same order.
TEST_F(ShotTest, TheManualPageListsTheKeyNames)
{
    RunResult help = run({CURBO_SHOT, "--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const std::vector<std::string> from_help =
        words_between(help.out, "numele de taste sunt:", "  --");
    ASSERT_GT(from_help.size(), 20u) << help.out;
    // the page's key list: the .B lines of the block that .SH KEYS opens
    std::string page = slurp(MAN_PAGE), list;
    const size_t keys = page.find("\n.SH KEYS\n");
    ASSERT_NE(keys, std::string::npos) << "no KEYS section in " << MAN_PAGE;
    const size_t from = page.find("\n.RS\n", keys), to = page.find("\n.RE\n", from);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << "no key list";
    std::istringstream block(page.substr(from + 5, to - from - 5));
    std::vector<std::string> from_page;
    for (std::string line; std::getline(block, line);) {
        std::istringstream in(line);
        std::string request, w;
        in >> request;
        EXPECT_EQ(request, ".B") << "in the key list: " << line;
        while (in >> w)
            from_page.push_back(w);
    }
    EXPECT_EQ(from_page, from_help);
}

TEST_F(ShotTest, ScreenThatCannotBeWrittenEndsWithTwo)
{
    RunResult r = shot(scratch("no/such/dir/x.png").string(), "", {"rampa.dat"}, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("x.png"), std::string::npos) << r.err;
}

// Key scripts whose screens must be the same, pixel for pixel.
struct SameCase {
    const char *what;
    std::vector<std::string> files;
    const char *keys, *same_as;
};

void PrintTo(const SameCase &c, std::ostream *os)
{
    *os << c.what;
}

const SameCase same_cases[] = {
    {"the cursor leaves the picture as it was", three, "c Right Ctrl+Right Left Esc", ""},
    {"a dialog left with Esc redraws the same page", three, "x 5 Enter Esc", ""},
    {"a dialog confirmed unchanged redraws the same page", three,
     "y Enter Enter Down Enter Enter Enter", ""},
    {"switching away and back shows the first page again", three, "Right Right Right", ""},
    {"Ctrl+Left switches as Left does", three, "Ctrl+Left", "Left"},
    {"Ctrl+Right switches as Right does", three, "Ctrl+Right", "Right"},
    {"with one paper the arrows keep it", {"rampa.dat"}, "Left Right Ctrl+Left", ""},
    {"keys outside the menu are ignored", three, "F1 Home q Enter Space 7", ""},
    {"C on a graph without points changes nothing", {"gol.dat", "rampa.dat"}, "c", ""},
    // the key names reach the line editor as the keys they name
    {"Right then BS deletes the field's one character", three, "x Right BS", "x BS"},
    {"Right Left Del deletes it too", three, "x Right Left Del", "x BS"},
    {"Space is a character", three, "x Space BS", "x BS"},
    {"PgUp PgDn Home End F10 are keys the editor ignores", three, "x Right PgUp PgDn Home End F10",
     "x Right"},
    {"an interval count too wide for its field shows as stored", three,
     "x Enter Enter Down 250 Enter Enter Enter x", "x Enter Enter Down 99 Enter Enter Enter x"},
    {"lower-case x opens the dialog", three, "x", "X"},
    {"lower-case y opens the dialog", three, "y", "Y"},
    {"lower-case c starts the cursor", three, "c Right", "C Right"},
    {"R on files that did not change draws the same page", three, "R", ""},
    {"R after a page switch keeps the active paper", three, "Right R", "Right"},
    {"lower-case r re-reads as R does", three, "r", "R"},
};

class SameScreens : public ShotTest, public testing::WithParamInterface<SameCase>
{
};

TEST_P(SameScreens, AreEqual)
{
    const SameCase &c = GetParam();
    RunResult a = shot(scratch("a.png").string(), c.keys, c.files);
    RunResult b = shot(scratch("b.png").string(), c.same_as, c.files);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(png_diff(scratch("a.png"), scratch("b.png")), "")
        << "\"" << c.keys << "\" against \"" << c.same_as << "\"";
}

INSTANTIATE_TEST_SUITE_P(Shot, SameScreens, testing::ValuesIn(same_cases));

// Screens whose picture is the point, against goldens in golden/.
struct GoldenCase {
    const char *golden;
    const char *keys;
    std::vector<std::string> files = three;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.golden;
}

const GoldenCase golden_cases[] = {
    {"start", ""},
    {"page_switch", "Right"},
    {"dialog_typed", "x 0 Enter 10 Enter Down 5 Enter log"},
    {"dialog_confirmed", "x 2 Enter 6 Enter Down Enter Enter Enter"},
    {"y_dialog_log", "y Enter Enter Down Enter log Enter Enter"},
    {"cursor_zoomed", "x 2 Enter 6 Enter Down Enter Enter Enter c Right Right Ctrl+Right"},
    {"cursor_end_of_frame", "Right x 2 Enter 6 Enter Down Enter Enter Enter c Ctrl+Right "
                            "Ctrl+Right Ctrl+Right Ctrl+Right Right"},
    // a phase portrait (x runs back) zoomed in is drawn whole, with markers
    // all round, and the cursor walks over the points shown
    {"phase_zoomed_cursor",
     "x 0 Enter 1 Enter Down Enter Enter Enter y -1 Enter 1 Enter Down Enter Enter Enter "
     "c Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Right Right",
     {"faza.dat", "rampa.dat"}},
};

class Goldens : public ShotTest, public testing::WithParamInterface<GoldenCase>
{
};

TEST_P(Goldens, MatchTheStoredPicture)
{
    const GoldenCase &c = GetParam();
    const fs::path got = scratch(std::string(c.golden) + ".png");
    const fs::path want = fs::path(GOLDEN_DIR) / (std::string(c.golden) + ".png");
    RunResult r = shot(got.string(), c.keys, c.files);
    ASSERT_EQ(r.status, 0) << r.err;
    if (getenv("CURBO_SHOT_UPDATE") != nullptr) {
        fs::copy_file(got, want, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << want;
    }
    EXPECT_EQ(png_diff(got, want), "") << "keys \"" << c.keys << "\"";
}

INSTANTIATE_TEST_SUITE_P(Shot, Goldens, testing::ValuesIn(golden_cases));

} // namespace

namespace
{

// F2 writes into the current folder: one of the test's own, with the files.
class ShotF2 : public ShotTest
{
  protected:
    fs::path dir;

    void SetUp() override
    {
        ShotTest::SetUp();
        dir = scratch("folder");
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string &f : three)
            fs::copy_file(fs::path(DATA_DIR) / f, dir / f);
        fs::current_path(dir);
    }
};

TEST_F(ShotF2, WritesTheScreenWithoutItsNoteToTheFirstFreeName)
{
    std::ofstream("curbo-001.png") << "kept";
    fs::create_symlink("elsewhere.png", "curbo-002.png");
    RunResult r = shot(scratch("after_f2.png").string(), "F2", three);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("curbo-001.png"), "kept");
    EXPECT_FALSE(fs::exists("elsewhere.png")) << "written through a link";
    ASSERT_TRUE(fs::exists("curbo-003.png"));

    // the page as curbo-shot writes it, byte for byte, without the note
    RunResult plain = shot(scratch("plain.png").string(), "", three, false);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(slurp("curbo-003.png"), slurp(scratch("plain.png")));

    // the window names the file under the menu until the next key
    const fs::path note = fs::path(GOLDEN_DIR) / "f2_note.png";
    if (getenv("CURBO_SHOT_UPDATE") != nullptr)
        fs::copy_file(scratch("after_f2.png"), note, fs::copy_options::overwrite_existing);
    EXPECT_EQ(png_diff(scratch("after_f2.png"), note), "");
    RunResult gone = shot(scratch("gone.png").string(), "F2 q", three);
    ASSERT_EQ(gone.status, 0) << gone.err;
    EXPECT_EQ(png_diff(scratch("gone.png"), scratch("plain.png")), "");
    EXPECT_TRUE(fs::exists("curbo-004.png"));
}

TEST_F(ShotF2, WithNoFreeNameWritesNothing)
{
    for (int i = 1; i <= 999; i++) {
        char name[32];
        snprintf(name, sizeof name, "curbo-%03d.png", i);
        std::ofstream(name) << i;
    }
    RunResult r = shot(scratch("full.png").string(), "F2", three);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists("curbo-1000.png"));
    EXPECT_EQ(slurp("curbo-999.png"), "999");
    RunResult plain = shot(scratch("plain.png").string(), "", three, false);
    EXPECT_NE(png_diff(scratch("full.png"), scratch("plain.png")), "") << "no note shown";
}

} // namespace
