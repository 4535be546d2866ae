// FILER: fileR on small fixture files, byte for byte, with the messages it
// leaves on stderr and the graph record it leaves behind.
#include "records.h"
#include "scratch.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using Points = std::vector<std::pair<double, double>>;

const double inf = std::numeric_limits<double>::infinity();

// What a failed read must leave alone: none of these is a start value.
const grstrc before = {7, "", nullptr, nullptr, -3.0, 3.0, -4.0, 4.0};

class FileRTest : public testing::Test
{
  protected:
    fs::path dir;

    void SetUp() override
    {
        init_data();
        dir = scratch_folder("filer_test");
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }

    std::string write(const std::string &bytes, const char *name = "data.dat")
    {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Reads name into graph 0 from the sentinel state; returns the result
    // and what went to stderr.
    std::pair<int, std::string> read(const std::string &name)
    {
        grstrc &g = graphs[0];
        g.points_nb = before.points_nb;
        g.xmin = before.xmin;
        g.xmax = before.xmax;
        g.ymin = before.ymin;
        g.ymax = before.ymax;
        testing::internal::CaptureStderr();
        int result = fileR(0, name.c_str());
        return {result, testing::internal::GetCapturedStderr()};
    }
};

// The record after a successful read of exactly these points: the extremes
// start from the first point, and stay at the start values without one.
void expect_points(const Points &want, const std::string &what)
{
    const grstrc &g = graphs[0];
    ASSERT_EQ(g.points_nb, (int32_t)want.size()) << what;
    double xmin = EMPTY_GRAPH_MIN, xmax = EMPTY_GRAPH_MAX, ymin = EMPTY_GRAPH_MIN,
           ymax = EMPTY_GRAPH_MAX;
    if (!want.empty()) {
        xmin = xmax = want[0].first;
        ymin = ymax = want[0].second;
    }
    for (size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(g.x[k], want[k].first) << what << ": x of point " << k;
        EXPECT_EQ(g.y[k], want[k].second) << what << ": y of point " << k;
        xmin = std::min(xmin, want[k].first);
        xmax = std::max(xmax, want[k].first);
        ymin = std::min(ymin, want[k].second);
        ymax = std::max(ymax, want[k].second);
    }
    EXPECT_EQ(g.xmin, xmin) << what;
    EXPECT_EQ(g.xmax, xmax) << what;
    EXPECT_EQ(g.ymin, ymin) << what;
    EXPECT_EQ(g.ymax, ymax) << what;
}

void expect_untouched(const std::string &what)
{
    const grstrc &g = graphs[0];
    EXPECT_EQ(g.points_nb, before.points_nb) << what;
    EXPECT_EQ(g.xmin, before.xmin) << what;
    EXPECT_EQ(g.xmax, before.xmax) << what;
    EXPECT_EQ(g.ymin, before.ymin) << what;
    EXPECT_EQ(g.ymax, before.ymax) << what;
}

enum Message { SILENT, TOO_LONG };

struct Case {
    const char *what;
    std::string bytes;
    int result;
    Points points; // after a result of 0
    Message message;
};

const std::string d22 = "1234567890123456789012"; // 22 digits
const std::string d23 = d22 + "3";
const std::string d24 = d23 + "4";
const std::string ctrl_z(1, '\x1a');

std::string crlf(int n)
{
    std::string s;
    while (n-- > 0)
        s += "\r\n";
    return s;
}

const Case cases[] = {
    {"CR LF line ends", "1,2\r\n3,4\r\n", 0, {{1, 2}, {3, 4}}, SILENT},
    {"the canonical line", "0.65,1.2e-3\r\n", 0, {{0.65, 1.2e-3}}, SILENT},
    {"LF only misreads", "1,2\n3,4\n5,6\n7,8\n", 0, {{1, 2}, {4, 6}}, SILENT},
    {"CR only", "1,2\r3,4\r", 0, {{1, 2}, {3, 4}}, SILENT},
    {"last line ends in CR", "1,2\r\n5,6\r", 0, {{1, 2}, {5, 6}}, SILENT},
    {"no final line end", "1,2\r\n5,6", -1, {}, SILENT},
    {"ends after the comma", "1,2\r\n5,", -1, {}, SILENT},
    {"trailing Ctrl-Z", "1,2\r\n3,4\r\n\x1a", 0, {{1, 2}, {3, 4}}, SILENT},
    {"Ctrl-Z before a line", "1,2\r\n" + ctrl_z + "3,4\r\n", 0, {{1, 2}, {0, 4}}, SILENT},
    {"trailing empty line", "1,2\r\n\r\n", 0, {{1, 2}}, SILENT},
    {"empty lines between", "1,2\r\n\r\n\r\n3,4\r\n", 0, {{1, 2}, {3, 4}}, SILENT},
    {"unfinished x token", "1,2\r\n3", 0, {{1, 2}}, SILENT},
    {"blank as separator", "1 2\r\n", 0, {{1, 2}}, SILENT},
    {"comma after y", "1,2,\r\n", 0, {{1, 2}}, SILENT},
    {"blank after the comma", "1.0, 2.0\r\n3.0, 4.0\r\n", 0, {{1, 0}, {2, 0}}, SILENT},
    {"tab is white space", "\t1\t,\t2\r\n", 0, {{1, 2}}, SILENT},
    {"tab is no separator", "1\t2\r\n", 0, {}, SILENT},
    {"signs and exponents", "-1.5E+02,3e-4\r\n+.5,5.\r\n", 0, {{-150, 3e-4}, {0.5, 5}}, SILENT},
    {"column titles", "x,y\r\n1,2\r\n", 0, {{0, 0}, {1, 2}}, SILENT},
    {"white space only tokens", ",\r\n", 0, {{0, 0}}, SILENT},
    {"text after the number", "1-2,3abc\r\n", 0, {{1, 3}}, SILENT},
    {"inf nan hex read as 0", "inf,nan\r\n0x10,0x1p3\r\n", 0, {{0, 0}, {0, 0}}, SILENT},
    {"beyond double range", "1e999,-1e999\r\n", 0, {{inf, -inf}}, SILENT},
    {"empty file", "", 0, {}, SILENT},
    // the extremes are the data's, beyond the start values too
    {"beyond 1e238", "1e300,1\r\n2e300,2\r\n", 0, {{1e300, 1}, {2e300, 2}}, SILENT},
    {"below -1e238",
     "-1e300,-5e250\r\n-2e300,-1e260\r\n",
     0,
     {{-1e300, -5e250}, {-2e300, -1e260}},
     SILENT},
    {"24-byte x token", d23 + ",1\r\n", 0, {{1.2345678901234567890123e22, 1}}, SILENT},
    {"25-byte x token", d24 + ",1\r\n", -1, {}, TOO_LONG},
    {"24-byte y token", "1," + d23 + "\r\n", 0, {{1, 1.2345678901234567890123e22}}, SILENT},
    {"25-byte y token", "1," + d24 + "\r\n", -1, {}, TOO_LONG},
    // white space in front of a value is not counted
    {"line end before a 24-byte token",
     "1,2\r\n" + d23 + ",3\r\n",
     0,
     {{1, 2}, {1.2345678901234567890123e22, 3}},
     SILENT},
    {"empty lines before a 25-byte token", "1,2\r\n\r\n" + d24 + ",3\r\n", -1, {}, TOO_LONG},
    {"a dozen empty lines between", "1,2\r\n" + crlf(12) + "3,4\r\n", 0, {{1, 2}, {3, 4}}, SILENT},
    {"a good file and a hundred empty lines",
     "1,2\r\n3,4\r\n" + crlf(100),
     0,
     {{1, 2}, {3, 4}},
     SILENT},
    {"tabs and form feeds in front",
     "\t\f\v\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t" + d22 +
         ",\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t5\r\n",
     0,
     {{1.234567890123456789012e21, 5}},
     SILENT},
    {"CR is white space before x, a separator for y", "\r\r\r1,\r\r\n", 0, {{1, 0}}, SILENT},
    {"only empty lines", crlf(40), 0, {}, SILENT},
    {"24 bytes, no separator", std::string(24, '7'), 0, {}, SILENT},
    {"no comma or blank at all", std::string(1000, '7'), -1, {}, TOO_LONG},
};

TEST_F(FileRTest, ReadsByTheFileFormat)
{
    for (const Case &c : cases) {
        std::string name = write(c.bytes);
        auto [result, err] = read(name);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.message == TOO_LONG)
            EXPECT_EQ(err, name + ": numar prea lung (peste 24 de caractere)\n") << c.what;
        else
            EXPECT_EQ(err, "") << c.what;
        if (c.result == 0)
            expect_points(c.points, c.what);
        else
            expect_untouched(c.what);
    }
}

// what follows the name when the limit left points unread
std::string more_line(int n)
{
    return ": s-au citit numai primele puncte (" + std::to_string(n) +
           "); --points all le citeste pe toate\n";
}

std::string lines(int n, const std::string &tail = "")
{
    std::string s;
    for (int k = 0; k < n; k++)
        s += std::to_string(k) + "," + std::to_string(-2 * k) + "\r\n";
    return s + tail;
}

TEST_F(FileRTest, KeepsAtMost400Points)
{
    struct {
        int lines;
        std::string tail;
        int16_t kept;
        bool more; // a whole point is left unread: one line says so
    } sizes[] = {
        {399, "", 399, false},
        {400, "", 400, false},
        {401, "", 400, true},
        {400, "5,6", 400, false},                 // would fail if it were read
        {400, "5,6\r", 400, true},                // the point after is whole
        {400, std::string(100, '9'), 400, false}, // would be too long
    };
    for (const auto &s : sizes) {
        std::string what = std::to_string(s.lines) + " lines + \"" + s.tail.substr(0, 8) + "\"";
        std::string name = write(lines(s.lines, s.tail));
        auto [result, err] = read(name);
        ASSERT_EQ(result, 0) << what;
        EXPECT_EQ(err, s.more ? name + more_line(400) : "") << what;
        ASSERT_EQ(graphs[0].points_nb, s.kept) << what;
        EXPECT_EQ(graphs[0].x[s.kept - 1], s.kept - 1) << what;
        EXPECT_EQ(graphs[0].y[s.kept - 1], -2 * (s.kept - 1)) << what;
        EXPECT_EQ(graphs[0].xmin, 0) << what;
        EXPECT_EQ(graphs[0].xmax, s.kept - 1) << what;
        EXPECT_EQ(graphs[0].ymin, -2 * (s.kept - 1)) << what;
        EXPECT_EQ(graphs[0].ymax, 0) << what;
    }
}

TEST_F(FileRTest, FillsTheGraphItIsGiven)
{
    std::string name = write("1,2\r\n");
    read(write("5,6\r\n7,8\r\n", "other.dat"));
    ASSERT_EQ(fileR(3, name.c_str()), 0);
    EXPECT_EQ(graphs[3].points_nb, 1);
    EXPECT_EQ(graphs[3].x[0], 1);
    EXPECT_EQ(graphs[3].y[0], 2);
    expect_points({{5, 6}, {7, 8}}, "graph 0 after graph 3 was read");
}

// Files that cannot be read are reported as perror reports them.
TEST_F(FileRTest, ReportsWhatCannotBeRead)
{
    struct {
        const char *what;
        std::string name;
        int err;
    } faults[] = {
        {"missing file", (dir / "nowhere.dat").string(), ENOENT},
        {"directory", dir.string(), EISDIR},
        {"missing folder", (dir / "no" / "such.dat").string(), ENOENT},
    };
    for (const auto &f : faults) {
        auto [result, err] = read(f.name);
        EXPECT_EQ(result, -1) << f.what;
        EXPECT_EQ(err, f.name + ": " + std::strerror(f.err) + "\n") << f.what;
        expect_untouched(f.what);
    }
}

// As root, who may read a file of mode 000, the reads run as a user without
// privileges, who must reach the folder: a readable file beside the
// unreadable one shows that it does.
TEST_F(FileRTest, ReportsAnUnreadableFile)
{
    std::string readable = write("1,2\r\n", "readable.dat");
    std::string name = write("1,2\r\n");
    ASSERT_EQ(chmod(name.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string seen = in_unprivileged_child([&] {
        std::string text;
        for (const std::string &file : {readable, name}) {
            auto [result, err] = read(file);
            const grstrc &g = graphs[0];
            bool untouched = g.points_nb == before.points_nb && g.xmin == before.xmin &&
                             g.xmax == before.xmax && g.ymin == before.ymin &&
                             g.ymax == before.ymax;
            text += std::to_string(result) + (untouched ? " untouched " : " changed ") + err + "|";
        }
        return text;
    });
    EXPECT_EQ(seen, "0 changed |-1 untouched " + name + ": " + std::strerror(EACCES) + "\n|");
}

TEST_F(FileRTest, IgnoresADecimalCommaLocale)
{
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    std::string name = write("1.5,-2.25\r\n");
    auto [result, err] = read(name);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(result, 0) << err;
    expect_points({{1.5, -2.25}}, "under de_DE.UTF-8");
}

} // namespace

namespace
{

struct GrowCase {
    const char *what;
    // the file after the first read: its bytes, and whether a new file
    std::string (*change)(const std::string &old);
    bool new_file;
    bool read_on; // only the new bytes read: the middle point keeps its old value
};

const int grow_lines = 2000; // far more than the ends compared
const int middle = 1000;
const int changed = -7777; // in place of -1000: the same length

std::string line(int k, int y)
{
    return std::to_string(k) + "," + std::to_string(y) + "\r\n";
}

std::string grown_file(int y_middle, int lines_nb)
{
    std::string s;
    for (int k = 0; k < lines_nb; k++)
        s += line(k, k == middle ? y_middle : -k);
    return s;
}

// A file read once, then changed and read as the watch reads it: only a
// file that grew, with the ends of what was read unchanged, is read on from
// where the read ended. A byte changed in the middle shows which way it
// was read: read on, the point there keeps the value read first.
TEST_F(FileRTest, AFileThatOnlyGrewIsReadOnFromItsEnd)
{
    const GrowCase cases[] = {
        {"appended to", [](const std::string &) { return grown_file(changed, grow_lines + 5); },
         false, true},
        {"one line appended",
         [](const std::string &) { return grown_file(changed, grow_lines) + line(grow_lines, 3); },
         false, true},
        {"the first line changed",
         [](const std::string &) { return "9" + grown_file(changed, grow_lines + 5); }, false,
         false},
        {"the last line changed",
         [](const std::string &) {
             return grown_file(changed, grow_lines - 1) + line(grow_lines - 1, 5) +
                    line(grow_lines, 6);
         },
         false, false},
        {"shorter", [](const std::string &) { return grown_file(changed, grow_lines - 5); }, false,
         false},
        {"a new file", [](const std::string &) { return grown_file(changed, grow_lines + 5); },
         true, false},
    };
    const int32_t saved = points_limit;
    points_limit = INT32_MAX;
    for (const GrowCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = grown_file(-middle, grow_lines);
        const std::string name = write(first);
        ASSERT_EQ(fileR(0, name.c_str()), 0);
        const std::string bytes = c.change(first);
        // in place, as an appending writer does; or a new file renamed over
        if (c.new_file) {
            std::ofstream(name + ".new", std::ios::binary) << bytes;
            ASSERT_EQ(rename((name + ".new").c_str(), name.c_str()), 0);
        } else {
            std::fstream(name, std::ios::binary | std::ios::in | std::ios::out)
                .write(bytes.data(), (std::streamsize)bytes.size());
            ASSERT_EQ(truncate(name.c_str(), (off_t)bytes.size()), 0);
        }
        ASSERT_EQ(fileR_load(0, name.c_str(), false), 0) << fileR_reason();
        fileR_take(nullptr);
        // the plain whole read of the same bytes, into graph 1
        ASSERT_EQ(fileR(1, name.c_str()), 0);
        const grstrc &g = graphs[0], &whole = graphs[1];
        ASSERT_EQ(g.points_nb, whole.points_nb);
        double ymin = -middle; // of the points read on, and the middle one read first
        for (int k = 0; k < g.points_nb; k++) {
            ASSERT_EQ(g.x[k], whole.x[k]) << "x of point " << k;
            if (k != middle) {
                ASSERT_EQ(g.y[k], whole.y[k]) << "y of point " << k;
                ymin = std::min(ymin, whole.y[k]);
            }
        }
        EXPECT_EQ(g.y[middle], c.read_on ? -middle : changed);
        EXPECT_EQ(g.xmax, whole.xmax);
        EXPECT_EQ(g.ymin, c.read_on ? ymin : changed);
    }
    points_limit = saved;
}

// Read on, a file that ends inside a line fails as a whole read would and
// the graph keeps what it had; once the line is whole, it is read on.
TEST_F(FileRTest, AnAppendCaughtInsideALineKeepsTheGraph)
{
    const std::string name = write(lines(3));
    ASSERT_EQ(fileR(0, name.c_str()), 0);
    std::ofstream(name, std::ios::binary | std::ios::app) << "3,";
    EXPECT_EQ(fileR_load(0, name.c_str(), false), -1);
    EXPECT_STREQ(fileR_reason(), "ultima linie neterminata");
    EXPECT_EQ(graphs[0].points_nb, 3);
    std::ofstream(name, std::ios::binary | std::ios::app) << "-6\r\n";
    ASSERT_EQ(fileR_load(0, name.c_str(), false), 0);
    fileR_take(nullptr);
    expect_points({{0, 0}, {1, -2}, {2, -4}, {3, -6}}, "after the line was ended");
}

} // namespace

namespace
{

// A graph's rows hold its points and no more: 16 bytes a point, whichever
// reader read them, and however they grew while it read.
TEST_F(FileRTest, TheRowsHoldThePointsAndNoMore)
{
    const struct {
        const char *what;
        int32_t limit;
        int lines_nb;
    } cases[] = {
        {"the plain reader, grown as it read", 60000, 50000},
        {"the plain reader, up to its limit", 3000, 5000},
        {"the threaded reader", INT32_MAX, 150000},
        {"an empty file", INT32_MAX, 0},
    };
    const int32_t saved = points_limit;
    for (const auto &c : cases) {
        points_limit = c.limit;
        auto [result, err] = read(write(lines(c.lines_nb)));
        ASSERT_EQ(result, 0) << c.what;
        const int32_t want = std::min(c.limit, (int32_t)c.lines_nb);
        EXPECT_EQ(graphs[0].points_nb, want) << c.what;
        EXPECT_EQ(graph_rows(0)->size, want) << c.what << ": room in the rows";
        if (want > 0) {
            EXPECT_EQ(graphs[0].y[want - 1], -2 * (want - 1)) << c.what;
        }
    }
    points_limit = saved;
}

} // namespace
