// Runs the real Ruvo.exe in a scratch directory: its results must be point
// lists that both readers take in full (the viewer's reader reads them here), its physics must be
// right, and a bad parameter file must end it with status 1 and a message.
#include "program_run.h"
#include "records.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace
{

using Points = std::vector<std::pair<double, double>>;

void spit(const fs::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

class RuvoTest : public testing::Test
{
  protected:
    fs::path dir;

    void SetUp() override
    {
        dir = scratch_folder("ruvo_test");
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }

    // Runs the simulator in dir with the given arguments after argv[0].
    RunResult run(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv{RUVO_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return ::run(argv, dir);
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One number of the canonical line: -?digits[.digits][e(+|-)digits], no
// blank, no capital E. Returns its length, 0 when text does not start so.
size_t canonical_number(std::string_view text)
{
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digits())
        return 0;
    if (i < text.size() && text[i] == '.' && (++i, !digits()))
        return 0;
    if (i < text.size() && text[i] == 'e') {
        if (++i >= text.size() || (text[i] != '+' && text[i] != '-'))
            return 0;
        ++i;
        if (!digits())
            return 0;
    }
    return i;
}

// The canonical point file: x,y CR LF lines, which is inside both readers'
// grammars. A number of at most 22 characters keeps a token (the line end
// carried over and the separator included) within the viewer's 24 bytes.
// The viewer's own reader must then take every point as written.
void expect_readable(const fs::path &file, Points *points = nullptr)
{
    std::string name = file.filename().string();
    std::string text = slurp(file);
    ASSERT_FALSE(text.empty()) << name << " is empty";
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << name << " does not end in CR LF";
    Points written;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        std::string_view rest = l;
        size_t nx = canonical_number(rest);
        size_t ny =
            nx && nx < rest.size() && rest[nx] == ',' ? canonical_number(rest.substr(nx + 1)) : 0;
        ASSERT_TRUE(ny && nx + 1 + ny + 1 == rest.size() && rest.back() == '\r')
            << name << " line " << written.size() + 1 << " is not canonical: \"" << l << "\"";
        EXPECT_LE(nx, 22u) << name << " line " << written.size() + 1;
        EXPECT_LE(ny, 22u) << name << " line " << written.size() + 1;
        written.emplace_back(std::stod(l.substr(0, nx)), std::stod(l.substr(nx + 1, ny)));
    }
    ASSERT_LE(written.size(), 400u) << name << " holds more points than the viewer keeps";

    init_data();
    ASSERT_EQ(fileR(0, file.c_str()), 0) << "the viewer cannot read " << name;
    ASSERT_EQ(graphs[0].points_nb, (int16_t)written.size())
        << "the viewer reads " << name << " short";
    for (size_t k = 0; k < written.size(); k++)
        ASSERT_EQ(std::make_pair(graphs[0].x[k], graphs[0].y[k]), written[k])
            << "the viewer reads point " << k << " of " << name << " differently";
    if (points)
        *points = written;
}

TEST_F(RuvoTest, BundledResultsAreWhatTheSimulatorWrites)
{
    for (const char *stem : {"amortizat", "rezonanta", "batai"}) {
        fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(stem) + ".dat"),
                      dir / (std::string(stem) + ".dat"));
        RunResult r = run({std::string(stem) + ".dat"});
        ASSERT_EQ(r.status, 0) << stem << ": " << r.err;
        EXPECT_EQ(r.err, "");
        for (const char *suffix : {"_x.dat", "_v.dat", "_faza.dat"}) {
            std::string name = std::string(stem) + suffix;
            expect_readable(dir / name);
            EXPECT_TRUE(slurp(dir / name) == slurp(fs::path(EXAMPLES_DIR) / name))
                << "examples/" << name << " differs from what Ruvo.exe writes now";
            EXPECT_NE(r.out.find("Ruvo - am scris " + name + " ("), std::string::npos)
                << "no report of " << name << " in: " << r.out;
        }
    }
}

// Closed forms of the undamped oscillator (m = k = 1) started at rest from
// x0: free, x = x0 cos t; driven off resonance, x = (x0 - A) cos t + A cos wt
// with A = F / (1 - w^2).
struct Motion {
    const char *params;
    double x0, F, w, duration;
};

const Motion motions[] = {
    {"amortizare=0\nx0=2\ndurata=12.566370614359172\npas=0.001\n", 2, 0, 0, 4 * std::numbers::pi},
    {"amortizare=0\nx0=0.5\nforta=3\npulsatie=2.5\ndurata=10\npas=0.001\n", 0.5, 3, 2.5, 10},
};

TEST_F(RuvoTest, FollowsTheClosedFormSolution)
{
    for (const Motion &m : motions) {
        spit(dir / "m.dat", m.params);
        RunResult r = run({"m.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
        Points xs, vs, phase;
        expect_readable(dir / "m_x.dat", &xs);
        expect_readable(dir / "m_v.dat", &vs);
        expect_readable(dir / "m_faza.dat", &phase);
        ASSERT_EQ(xs.size(), 400u);
        ASSERT_EQ(vs.size(), 400u);
        ASSERT_EQ(phase.size(), 400u);
        double A = m.F / (1 - m.w * m.w);
        for (size_t i = 0; i < xs.size(); i++) {
            double t = xs[i].first;
            double x = (m.x0 - A) * std::cos(t) + A * std::cos(m.w * t);
            double v = -(m.x0 - A) * std::sin(t) - A * m.w * std::sin(m.w * t);
            EXPECT_NEAR(xs[i].second, x, 1e-6) << m.params << "x at t = " << t;
            EXPECT_NEAR(vs[i].second, v, 1e-6) << m.params << "v at t = " << t;
            EXPECT_EQ(phase[i], std::make_pair(xs[i].second, vs[i].second))
                << "phase point " << i << " is not (x, v) of the same instant";
        }
        EXPECT_NEAR(xs.back().first, m.duration, 1e-7) << m.params << "the last point ends the run";
    }
}

TEST_F(RuvoTest, WritesTheRequestedNumberOfPoints)
{
    for (int n : {2, 17, 400}) {
        spit(dir / "n.dat", "# cateva puncte\r\npuncte = " + std::to_string(n) + "\r\n");
        RunResult r = run({"n.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
        Points xs;
        expect_readable(dir / "n_x.dat", &xs);
        EXPECT_EQ(xs.size(), (size_t)n);
        EXPECT_EQ(xs.front(), std::make_pair(0.0, 1.0)) << "the defaults start at rest from x0 = 1";
    }
}

// A run of real size: a million points a result, every line in the
// canonical text of its exact values, the three results of one run.
TEST_F(RuvoTest, WritesAMillionPoints)
{
    const int n = 1000000;
    const double duration = 50, interval = duration / (n - 1);
    spit(dir / "big.dat", "durata=50\npuncte=" + std::to_string(n) + "\n");
    RunResult r = run({"big.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Ruvo - am scris big_x.dat (1000000 puncte)\n"
                     "Ruvo - am scris big_v.dat (1000000 puncte)\n"
                     "Ruvo - am scris big_faza.dat (1000000 puncte)\n");
    auto lines = [](const std::string &text) {
        std::vector<std::string_view> all;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            all.push_back(std::string_view(text).substr(at, end - at));
            at = end + 2;
        }
        return all;
    };
    const std::string xt = slurp(dir / "big_x.dat"), vt = slurp(dir / "big_v.dat"),
                      ft = slurp(dir / "big_faza.dat");
    const auto xs = lines(xt), vs = lines(vt), fs = lines(ft);
    ASSERT_EQ(xs.size(), (size_t)n);
    ASSERT_EQ(vs.size(), (size_t)n);
    ASSERT_EQ(fs.size(), (size_t)n);
    // the free damped oscillator of the defaults: m = k = 1, c = 0.1, x0 = 1
    const double decay = 0.05, w = std::sqrt(1 - decay * decay);
    for (size_t i = 0; i < (size_t)n; i++) {
        char t[32];
        auto at =
            std::to_chars(t, t + sizeof t, (double)i * interval, std::chars_format::general, 9);
        const std::string_view time(t, at.ptr - t);
        const size_t xc = xs[i].find(','), vc = vs[i].find(',');
        ASSERT_EQ(xs[i].substr(0, xc), time) << "big_x.dat line " << i + 1;
        ASSERT_EQ(vs[i].substr(0, vc), time) << "big_v.dat line " << i + 1;
        ASSERT_EQ(std::string(fs[i]),
                  std::string(xs[i].substr(xc + 1)) + "," + std::string(vs[i].substr(vc + 1)))
            << "big_faza.dat line " << i + 1 << " is not (x, v) of the same instant";
        if (i % 99999 == 0) {
            const double tt = (double)i * interval;
            const double x =
                std::exp(-decay * tt) * (std::cos(w * tt) + decay / w * std::sin(w * tt));
            EXPECT_NEAR(std::stod(std::string(xs[i].substr(xc + 1))), x, 1e-7) << "x at t = " << tt;
        }
    }
}

// The most points a run takes: the run is made whole in memory, and a
// file-size limit far below its results stops it with a message (the
// results of ten million points would fill a quarter of a gigabyte each).
TEST_F(RuvoTest, TakesTenMillionPoints)
{
    spit(dir / "in.dat", "puncte=10000000\n");
    RunResult r = ::run({"/usr/bin/prlimit", "--fsize=65536", "--", RUVO_EXE, "in.dat"}, dir);
    EXPECT_EQ(r.status, 1);
    // the velocity's lines are the longest, so its result reaches the limit first
    EXPECT_EQ(r.err, "Ruvo - in_v.dat: " + std::string(strerror(EFBIG)) + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{"in.dat"}) << "the run left files";
    EXPECT_LT(r.peak_kib, 10000000 * 16 / 1024 + 100 * 1024)
        << "KiB at the peak: more than 16 bytes a point and 100 MiB";
}

// The results go to the working folder, named after the input without its
// folder and its last extension; a leading dot is part of the name.
TEST_F(RuvoTest, NamesTheResultsAfterTheInput)
{
    const struct {
        const char *input, *stem;
    } cases[] = {
        // clang-format off
        {"in.dat",        "in"},
        {"in",            "in"},
        {"in.v2.dat",     "in.v2"},
        {"sub/in.dat",    "in"},
        {".in",           ".in"},
        {".in.dat",       ".in"},
        {"sub/.in",       ".in"},
        // clang-format on
    };
    for (const auto &c : cases) {
        fs::remove_all(dir / "sub");
        fs::create_directory(dir / "sub");
        spit(dir / c.input, "puncte=2\n");
        RunResult r = run({c.input});
        ASSERT_EQ(r.status, 0) << c.input << ": " << r.err;
        for (const char *suffix : {"_x.dat", "_v.dat", "_faza.dat"}) {
            fs::path result = dir / (std::string(c.stem) + suffix);
            EXPECT_TRUE(fs::is_regular_file(result))
                << c.input << " gives no " << result.filename();
            fs::remove(result);
        }
        fs::remove(dir / c.input);
        fs::remove_all(dir / "sub");
        EXPECT_EQ(files(), std::vector<std::string>{}) << c.input << " leaves other files";
    }
}

struct Bad {
    const char *what;
    std::optional<std::string> content; // none: no input file at all
    std::vector<std::string> args;
    const char *message;
};

const Bad bads[] = {
    {"no argument", "", {}, "Ruvo - folosire: Ruvo.exe fisier_de_intrare\n"},
    {"two arguments", "", {"in.dat", "in.dat"}, "Ruvo - folosire: Ruvo.exe fisier_de_intrare\n"},
    {"missing file", std::nullopt, {"in.dat"}, "Ruvo - in.dat: No such file or directory\n"},
    {"a directory", std::nullopt, {"."}, "Ruvo - .: Is a directory\n"},
    {"no equals sign",
     "masa=2\n\nrigiditate 3\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 3: lipseste semnul '='\n"},
    {"unknown key",
     "# comentariu\nMasa=2\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 2: parametru necunoscut \"Masa\"\n"},
    {"key twice",
     "pas=0.1\npas=0.2\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 2: parametrul \"pas\" apare de doua ori\n"},
    {"text value",
     "masa=greu\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"greu\" pentru \"masa\" "
     "(se asteapta un numar mai mare ca 0)\n"},
    {"decimal comma",
     "forta=1,5\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"1,5\" pentru \"forta\" (se asteapta un numar)\n"},
    {"empty value",
     "x0=\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"\" pentru \"x0\" (se asteapta un numar)\n"},
    {"infinite value",
     "v0=inf\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"inf\" pentru \"v0\" (se asteapta un numar)\n"},
    {"nan value",
     "v0=nan\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"nan\" pentru \"v0\" (se asteapta un numar)\n"},
    {"value out of range",
     "x0=1e999\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"1e999\" pentru \"x0\" (se asteapta un numar)\n"},
    {"zero mass",
     "masa=0\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"0\" pentru \"masa\" "
     "(se asteapta un numar mai mare ca 0)\n"},
    {"negative damping",
     "amortizare=-0.1\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"-0.1\" pentru \"amortizare\" "
     "(se asteapta un numar mai mare sau egal cu 0)\n"},
    {"too many points",
     "puncte=10000001\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"10000001\" pentru \"puncte\" "
     "(se asteapta un intreg intre 2 si 10000000)\n"},
    {"one point",
     "puncte=1\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"1\" pentru \"puncte\" "
     "(se asteapta un intreg intre 2 si 10000000)\n"},
    {"fractional points",
     "puncte=100.5\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"100.5\" pentru \"puncte\" "
     "(se asteapta un intreg intre 2 si 10000000)\n"},
    {"two signs",
     "x0=+-5\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"+-5\" pentru \"x0\" (se asteapta un numar)\n"},
    {"control bytes in a value, shown escaped and whole",
     "x0=1\r2\\3\t\0end\n"s,
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"1\\r2\\\\3\\t\\x00end\" pentru \"x0\" "
     "(se asteapta un numar)\n"},
    {"a NUL byte in a name",
     "ma\0sa=1\n"s,
     {"in.dat"},
     "Ruvo - in.dat, linia 1: parametru necunoscut \"ma\\x00sa\"\n"},
    {"a newline in the file's name",
     std::nullopt,
     {"in\n.dat"},
     "Ruvo - in\\n.dat: No such file or directory\n"},
    {"a no-break space after a value, named",
     "x0=1\xc2\xa0\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"1\xc2\xa0\" pentru \"x0\" "
     "(se asteapta un numar; contine U+00A0)\n"},
    {"a byte that is no UTF-8 in a value",
     "pas=0.1\xff\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"0.1\xff\" pentru \"pas\" "
     "(se asteapta un numar mai mare ca 0; contine octetul 0xff)\n"},
    {"a C1 control in a value, escaped and named",
     "x0=\xc2\x9b"
     "2J\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 1: valoare eronata \"\\xc2\\x9b"
     "2J\" pentru \"x0\" "
     "(se asteapta un numar; contine U+009B)\n"},
    {"a byte-order mark after the first line",
     "masa=1\n\xef\xbb\xbfpas=0.1\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 2: parametru necunoscut \"\xef\xbb\xbfpas\" (contine U+FEFF)\n"},
    {"a byte-order mark and then a fault: the lines are counted as ever",
     "\xef\xbb\xbfmasa=1\nMasa=2\n",
     {"in.dat"},
     "Ruvo - in.dat, linia 2: parametru necunoscut \"Masa\"\n"},
    {"step far too small",
     "durata=1000\npas=1e-6\n",
     {"in.dat"},
     "Ruvo - in.dat: prea multi pasi de integrare (durata/pas peste 10000000)\n"},
    {"one step over the bound",
     "puncte=2\ndurata=100000.01\npas=0.01\n",
     {"in.dat"},
     "Ruvo - in.dat: prea multi pasi de integrare (durata/pas peste 10000000)\n"},
    {"a run so short that every point lies at t = 0",
     "durata=1e-323\n",
     {"in.dat"},
     "Ruvo - in.dat: durata prea mica: intervalul dintre puncte este 0\n"},
    {"diverging run",
     "rigiditate=1e300\npas=1\ndurata=400\n",
     {"in.dat"},
     "Ruvo - in.dat: simularea a depasit domeniul numerelor; micsorati pasul\n"},
    // a step just past RK4's bound, h sqrt(k) = 2.83: the swing grows by
    // 0.4 % a step and leaves the doubles after some 180 000 points, when
    // the text of the first of them is written already
    {"run that diverges slowly, after many points",
     "rigiditate=80089\namortizare=0\npas=0.01\ndurata=3999.99\npuncte=400000\n",
     {"in.dat"},
     "Ruvo - in.dat: simularea a depasit domeniul numerelor; micsorati pasul\n"},
};

TEST_F(RuvoTest, BadInputEndsWithStatusOneAndWritesNothing)
{
    for (const Bad &b : bads) {
        if (b.content)
            spit(dir / "in.dat", *b.content);
        std::vector<std::string> before = files();
        RunResult r = run(b.args);
        EXPECT_EQ(r.status, 1) << b.what;
        EXPECT_EQ(r.err, b.message) << b.what;
        EXPECT_EQ(files(), before) << b.what << ": files were written";
        fs::remove(dir / "in.dat");
    }
}

// An input as editors save it: a UTF-8 byte-order mark first reads as if
// it were not there.
TEST_F(RuvoTest, TakesAByteOrderMark)
{
    const std::string params = "masa=2\r\npuncte=7\r\n";
    spit(dir / "plain.dat", params);
    spit(dir / "marked.dat", "\xef\xbb\xbf" + params);
    for (const char *input : {"plain.dat", "marked.dat"}) {
        RunResult r = run({input});
        ASSERT_EQ(r.status, 0) << input << ": " << r.err;
    }
    for (const char *suffix : {"_x.dat", "_v.dat", "_faza.dat"})
        EXPECT_TRUE(slurp(dir / ("marked" + std::string(suffix))) ==
                    slurp(dir / ("plain" + std::string(suffix))))
            << suffix << ": the mark changed the run";
    Points xs;
    expect_readable(dir / "marked_x.dat", &xs);
    EXPECT_EQ(xs.size(), 7u) << "puncte of the first line after the mark";
}

// A result that cannot take its place fails the run before any result is
// put in place, and leaves no temporary file behind.
TEST_F(RuvoTest, AFailedWriteLeavesNoPartialResult)
{
    spit(dir / "in.dat", "puncte=10\n");
    fs::create_directory(dir / "in_v.dat");
    RunResult r = run({"in.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Ruvo - in_v.dat: Is a directory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files(), (std::vector<std::string>{"in.dat", "in_v.dat"}));
}

// New results are made with the mode the umask leaves, as other programs
// make theirs: a folder shared with a group shares its results too.
TEST_F(RuvoTest, ResultsFollowTheUmask)
{
    spit(dir / "in.dat", "puncte=2\n");
    for (mode_t mask : {022, 002, 077}) {
        for (const char *name : {"in_x.dat", "in_v.dat", "in_faza.dat"})
            fs::remove(dir / name);
        const mode_t before = umask(mask); // inherited by the run
        RunResult r = run({"in.dat"});
        umask(before);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char *name : {"in_x.dat", "in_v.dat", "in_faza.dat"}) {
            struct stat st;
            ASSERT_EQ(stat((dir / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask)
                << name << " under umask 0" << std::oct << mask;
        }
    }
}

// Runs at the edges of what is accepted: exactly the largest number of
// steps, and a name whose longest result just fits a file name.
TEST_F(RuvoTest, RunsAtTheEdgesOfTheBounds)
{
    spit(dir / "in.dat", "puncte=2\namortizare=0\ndurata=100000\npas=0.01\n");
    RunResult r = run({"in.dat"});
    ASSERT_EQ(r.status, 0) << "exactly 10000000 steps: " << r.err;
    Points xs;
    expect_readable(dir / "in_x.dat", &xs);
    EXPECT_EQ(xs.back().first, 100000);

    const std::string stem(255 - std::string("_faza.dat").size(), 's');
    spit(dir / (stem + ".dat"), "puncte=5\n");
    r = run({stem + ".dat"});
    ASSERT_EQ(r.status, 0) << "a name of 255 characters: " << r.err;
    expect_readable(dir / (stem + "_faza.dat"));
}

} // namespace
