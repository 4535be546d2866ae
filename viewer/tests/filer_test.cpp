// FILER: fileR on small fixture files, byte for byte, with the messages it
// leaves on stderr and the graph record it leaves behind.
#include "curbo.h"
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

// The record after a successful read of exactly these points.
void expect_points(const Points &want, const std::string &what)
{
    const grstrc &g = graphs[0];
    ASSERT_EQ(g.points_nb, (int16_t)want.size()) << what;
    double xmin = 1e+238, xmax = -1e+238, ymin = 1e+238, ymax = -1e+238;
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
    } sizes[] = {
        {399, "", 399},
        {400, "", 400},
        {401, "", 400},
        {400, "5,6", 400},                 // would fail if it were read
        {400, std::string(100, '9'), 400}, // would be too long
    };
    for (const auto &s : sizes) {
        std::string what = std::to_string(s.lines) + " lines + \"" + s.tail.substr(0, 8) + "\"";
        auto [result, err] = read(write(lines(s.lines, s.tail)));
        ASSERT_EQ(result, 0) << what;
        EXPECT_EQ(err, "") << what;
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
