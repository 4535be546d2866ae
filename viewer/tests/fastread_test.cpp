// FASTREAD against FILER's plain reader: on every file of the fuzz corpus
// and on files made to catch a part that starts in the wrong place, cut
// into every number of parts, both end alike and leave the same points,
// extremes, end and word on the points left unread.
#include "records.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct Outcome {
    read_end end;
    SCAN scan;
    std::vector<double> x, y;
};

class FastReadTest : public testing::Test
{
  protected:
    fs::path dir;
    int32_t saved_limit = points_limit;

    void SetUp() override
    {
        dir = scratch_folder("fastread_test");
    }
    void TearDown() override
    {
        points_limit = saved_limit;
        fs::remove_all(dir);
    }

    std::string write(const std::string &bytes)
    {
        fs::path p = dir / "data.dat";
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // parts 0: the plain reader; the reading starts at from with held
    // points already there, as an append does
    static Outcome read(const std::string &path, int16_t parts, off_t from = 0, int32_t held = 0)
    {
        int fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0) << path;
        Outcome o{};
        POINTS rows = {};
        EXPECT_EQ(rows_resize(&rows, held > 0 ? held : 1), 0);
        for (int32_t k = 0; k < held; k++)
            rows.x[k] = rows.y[k] = -1.0 - k;
        o.scan.nb = held;
        o.scan.xmin = o.scan.ymin = -(double)held;
        o.scan.xmax = o.scan.ymax = -1.0;
        o.scan.end = from;
        const off_t size = lseek(fd, 0, SEEK_END);
        o.end = parts == 0 ? plain_read(fd, &rows, &o.scan)
                           : fast_read(fd, size, parts, &rows, &o.scan);
        close(fd);
        if (o.end == READ_OK) {
            o.x.assign(rows.x, rows.x + o.scan.nb);
            o.y.assign(rows.y, rows.y + o.scan.nb);
        }
        rows_resize(&rows, 0);
        return o;
    }
};

// what differs between the two outcomes, "" if nothing
std::string differences(const Outcome &plain, const Outcome &fast)
{
    std::ostringstream d;
    if (plain.end != fast.end)
        d << "end " << plain.end << " vs " << fast.end << "; ";
    if (plain.end != READ_OK || fast.end != READ_OK)
        return d.str();
    const SCAN &a = plain.scan, &b = fast.scan;
    if (a.nb != b.nb)
        d << "points " << a.nb << " vs " << b.nb << "; ";
    if (a.end != b.end)
        d << "end offset " << a.end << " vs " << b.end << "; ";
    if (a.more != b.more)
        d << "more " << a.more << " vs " << b.more << "; ";
    if (a.nb > 0 && (memcmp(&a.xmin, &b.xmin, sizeof a.xmin) != 0 ||
                     memcmp(&a.xmax, &b.xmax, sizeof a.xmax) != 0 ||
                     memcmp(&a.ymin, &b.ymin, sizeof a.ymin) != 0 ||
                     memcmp(&a.ymax, &b.ymax, sizeof a.ymax) != 0))
        d << "extremes " << a.xmin << ".." << a.xmax << ", " << a.ymin << ".." << a.ymax << " vs "
          << b.xmin << ".." << b.xmax << ", " << b.ymin << ".." << b.ymax << "; ";
    for (size_t k = 0; k < plain.x.size() && k < fast.x.size(); k++)
        if (memcmp(&plain.x[k], &fast.x[k], sizeof(double)) != 0 ||
            memcmp(&plain.y[k], &fast.y[k], sizeof(double)) != 0) {
            d << "point " << k << " (" << plain.x[k] << ", " << plain.y[k] << ") vs (" << fast.x[k]
              << ", " << fast.y[k] << ")";
            break;
        }
    return d.str();
}

// Random text of the bytes that matter to the reader, runs of digits
// making tokens of every length around 24.
std::string hostile(std::mt19937 &rng, size_t size)
{
    static const char alphabet[] = "0123456789.e-+,, \r\r\n\n\t\x1ax";
    std::string s;
    while (s.size() < size) {
        if (rng() % 8 == 0)
            s += std::string(20 + rng() % 8, (char)('0' + rng() % 10));
        else
            s += alphabet[rng() % (sizeof alphabet - 1)];
    }
    return s;
}

// Numbers of every form and length up to the 24 bytes a token may hold,
// the forms read on the short path and the ones just past its edges (20
// digits, 1e23, a four-digit exponent, a sign or point alone, a number
// ended by a letter), each ended by any separator or white space, over
// several times the reader's buffer so that tokens straddle its refills.
std::string numbers(std::mt19937 &rng, size_t size)
{
    static const char *const forms[] = {"%.8e", "%.17g", "%.3f", "%g", "%.0f", "%+.8E"};
    static const char *const texts[] = {"12345678901234567890",
                                        "1e23",
                                        "1e-23",
                                        "1e0005",
                                        "1e+",
                                        "-",
                                        "+.5",
                                        "1.5x",
                                        "12345678.12345678",
                                        "5.",
                                        "0.000e99",
                                        "-0",
                                        "99999999999999999999e-5"};
    static const char *const ends[] = {",", " ", "\r\n", "\r", "\n", ",\t", "\r\n\n", "  "};
    std::string s;
    char text[64];
    while (s.size() < size) {
        if (rng() % 4 == 0) {
            s += texts[rng() % std::size(texts)];
        } else {
            const double v = std::ldexp((double)(rng() >> 11), (int)(rng() % 140) - 110);
            snprintf(text, sizeof text, forms[rng() % std::size(forms)], rng() % 2 ? v : -v);
            s += text;
        }
        s += ends[rng() % std::size(ends)];
    }
    return s;
}

std::string canonical(int n, const char *line_end)
{
    std::string s;
    char line[64];
    for (int k = 0; k < n; k++) {
        snprintf(line, sizeof line, "%e,%e%s", k * 0.001, (k % 17) * -1.5e-3, line_end);
        s += line;
    }
    return s;
}

std::vector<std::pair<std::string, std::string>> files()
{
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto &e : fs::directory_iterator(SEEDS_DIR)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        all.push_back({e.path().filename().string(), bytes.str()});
    }
    const std::string d24(24, '7'), d23(23, '7');
    all.push_back({"canonical CR LF", canonical(300, "\r\n")});
    all.push_back({"CR only", canonical(300, "\r")});
    all.push_back({"LF only", canonical(300, "\n")});
    all.push_back({"CR LF and LF mixed",
                   canonical(100, "\r\n") + canonical(100, "\n") + canonical(100, "\r\n\n\r")});
    all.push_back({"commas only", std::string(2000, ',')});
    all.push_back({"blanks and CRs", std::string(1000, ' ') + std::string(1000, '\r')});
    all.push_back({"24-byte tokens", [&] {
                       std::string s;
                       for (int k = 0; k < 200; k++)
                           s += d23 + "," + d23 + "\r\n";
                       return s;
                   }()});
    all.push_back({"a 25-byte token late", canonical(300, "\r\n") + d24 + ",1\r\n"});
    all.push_back({"an unfinished last line", canonical(300, "\r\n") + "5,6"});
    for (const std::string &last : {d23, d24, d24 + "7"}) {
        const std::string bytes = std::to_string(last.size()) + " bytes";
        all.push_back({"an x value of " + bytes + " unended", canonical(300, "\r\n") + last});
        all.push_back({"a y value of " + bytes + " unended", canonical(300, "\r\n") + "1," + last});
        all.push_back({"white space and " + bytes + " unended",
                       canonical(300, "\r\n") + "\n\t\n" + std::string(30, '\n') + last});
    }
    all.push_back({"empty lines by the thousand",
                   canonical(10, "\r\n") + std::string(3000, '\n') + canonical(10, "\r\n")});
    std::mt19937 rng(20261224);
    for (int k = 0; k < 3; k++)
        all.push_back({"numbers of every form " + std::to_string(k), numbers(rng, 400000)});
    for (int k = 0; k < 40; k++)
        all.push_back({"hostile " + std::to_string(k), hostile(rng, 200 + rng() % 4000)});
    return all;
}

TEST_F(FastReadTest, ReadsAsThePlainReaderInAnyNumberOfParts)
{
    const int32_t limits[] = {INT32_MAX, MAXPOINTS, 1, 37};
    for (const auto &[what, bytes] : files()) {
        const std::string path = write(bytes);
        for (int32_t limit : limits) {
            points_limit = limit;
            const Outcome plain = read(path, 0);
            for (int16_t parts = 1; parts <= FAST_PARTS; parts++)
                EXPECT_EQ(differences(plain, read(path, parts)), "")
                    << what << ", limit " << limit << ", " << parts << " parts";
        }
    }
}

// From a point's end with points held before, as a file that grew is read.
TEST_F(FastReadTest, ReadsOnFromAnEndAsThePlainReader)
{
    points_limit = INT32_MAX;
    const std::string head = canonical(50, "\r\n");
    std::mt19937 rng(7);
    for (int k = 0; k < 10; k++) {
        const std::string path = write(head + hostile(rng, 3000));
        const Outcome plain = read(path, 0, (off_t)head.size(), 50);
        for (int16_t parts = 1; parts <= FAST_PARTS; parts++)
            EXPECT_EQ(differences(plain, read(path, parts, (off_t)head.size(), 50)), "")
                << "case " << k << ", " << parts << " parts";
    }
}

} // namespace
