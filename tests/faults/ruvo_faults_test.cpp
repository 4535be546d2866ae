// Ruvo.exe among files that fight back: an input that is a pipe, a device
// or huge; links and pipes planted where results or temporaries go; runs
// side by side on one input; and a run that fails or is killed partway.
// Whatever happens, the results on disk are one run's complete set.
#include "faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const std::vector<std::string> Results = {"in_x.dat", "in_v.dat", "in_faza.dat"};
// the program and its sanitizer runtime; an input read without bound goes far above
const long MemoryBound = 256 * 1024;

std::string describe(const RunResult &r)
{
    return std::string(r.exited ? "exit status " : "signal ") + std::to_string(r.status) +
           "\nstdout: " + r.out + "\nstderr: " + r.err;
}

RunResult ruvo(const ScratchDir &dir, const std::string &input)
{
    return run({RUVO_EXE, input}, dir.path());
}

// The results a clean run of these parameters writes, by name.
std::map<std::string, std::string> clean_results(const std::string &params)
{
    ScratchDir dir;
    write_file(dir.file("in.dat"), params);
    RunResult r = ruvo(dir, "in.dat");
    EXPECT_EQ(r.status, 0) << describe(r);
    std::map<std::string, std::string> set;
    for (const std::string &name : Results)
        set[name] = slurp(dir.file(name));
    return set;
}

void expect_results(const ScratchDir &dir, const std::map<std::string, std::string> &want,
                    const std::string &what)
{
    for (const auto &[name, text] : want) {
        struct stat st;
        ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0) << what << ": no " << name;
        ASSERT_TRUE(S_ISREG(st.st_mode)) << what << ": " << name << " is no regular file";
        EXPECT_TRUE(slurp(dir.file(name)) == text) << what << ": " << name << " is not the run's";
    }
}

struct BadInput {
    const char *what;
    std::function<void(const ScratchDir &)> make; // makes in.dat
    std::string reason;
};

// Refused at once with one line, having written nothing and read little.
TEST(RuvoFaults, AnInputThatIsNoSmallRegularFile)
{
    const BadInput cases[] = {
        {"a pipe nobody writes to", nullptr, "nu este un fisier obisnuit"},
        {"a link to an endless device",
         [](const ScratchDir &d) { fs::create_symlink("/dev/zero", d.file("in.dat")); },
         "nu este un fisier obisnuit"},
        {"a file of a gigabyte",
         [](const ScratchDir &d) { sparse_file(d.file("in.dat"), "masa=1\n", GiB); },
         "fisierul este mai mare de 1 MiB"},
        {"a file one byte over a MiB",
         [](const ScratchDir &d) {
             write_file(d.file("in.dat"), std::string((1 << 20) + 1, '\n'));
         },
         "fisierul este mai mare de 1 MiB"},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::unique_ptr<UnfedPipe> pipe;
        if (c.make)
            c.make(dir);
        else
            pipe = std::make_unique<UnfedPipe>(dir.file("in.dat"));
        RunResult r = ruvo(dir, "in.dat");
        if (pipe) {
            EXPECT_FALSE(pipe->was_needed()) << "Ruvo.exe waited on the pipe";
        }
        EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
        EXPECT_EQ(r.err, "Ruvo - in.dat: " + c.reason + "\n");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"in.dat"}) << "files were written";
        EXPECT_LT(r.peak_kib, MemoryBound) << "peak memory in KiB";
    }
    // one MiB itself is still an input
    ScratchDir dir;
    write_file(dir.file("in.dat"), "puncte=3\n" + std::string((1 << 20) - 9, '\n'));
    RunResult r = ruvo(dir, "in.dat");
    EXPECT_EQ(r.status, 0) << describe(r);
}

struct Planted {
    const char *what;
    std::function<void(const ScratchDir &)> plant;
};

// Whatever waits at a result's name or at a temporary name of the past,
// the results come as new regular files, and no other file is touched.
TEST(RuvoFaults, LinksAndPipesPlantedWhereResultsGo)
{
    const std::string params = "puncte=20\n";
    const auto want = clean_results(params);
    const Planted cases[] = {
        {"a link at a temporary's name",
         [](const ScratchDir &d) { fs::create_symlink(d.file("victim"), d.file("in_x.dat.tmp")); }},
        {"a link at a result's name",
         [](const ScratchDir &d) { fs::create_symlink(d.file("victim"), d.file("in_v.dat")); }},
        {"a dangling link at a temporary's name",
         [](const ScratchDir &d) {
             fs::create_symlink(d.file("nowhere"), d.file("in_faza.dat.tmp"));
         }},
    };
    for (const Planted &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("victim"), "de pastrat\n");
        write_file(dir.file("in.dat"), params);
        c.plant(dir);
        RunResult r = ruvo(dir, "in.dat");
        EXPECT_EQ(r.status, 0) << describe(r);
        expect_results(dir, want, c.what);
        EXPECT_EQ(slurp(dir.file("victim")), "de pastrat\n") << "written through the link";
        EXPECT_FALSE(fs::exists(dir.file("nowhere"))) << "a file made through the dangling link";
    }
    ScratchDir dir;
    write_file(dir.file("in.dat"), params);
    UnfedPipe pipe(dir.file("in_x.dat.tmp"));
    RunResult r = ruvo(dir, "in.dat");
    EXPECT_FALSE(pipe.was_needed()) << "Ruvo.exe waited on a pipe at a temporary's name";
    EXPECT_EQ(r.status, 0) << describe(r);
    expect_results(dir, want, "a pipe at a temporary's name");
}

// Runs at the same moment on one input all succeed, and a reader watching
// the results meanwhile only ever sees them complete.
TEST(RuvoFaults, RunsSideBySideOnOneInput)
{
    const std::string params = "puncte=400\n";
    const auto want = clean_results(params);
    ScratchDir dir;
    write_file(dir.file("in.dat"), params);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, cut{0};
    std::thread reader([&] {
        while (!done) {
            for (const std::string &name : Results) {
                std::string text = slurp(dir.file(name));
                if (text.empty())
                    continue; // not there yet
                ++reads;
                if (text != want.at(name))
                    ++cut;
            }
        }
    });
    for (int round = 0; round < 5; round++) {
        std::vector<Started> runs;
        for (int k = 0; k < 8; k++)
            runs.push_back(start({RUVO_EXE, "in.dat"}, dir.path()));
        for (const Started &s : runs) {
            RunResult r = finish(s);
            EXPECT_EQ(r.status, 0) << "round " << round << ": " << describe(r);
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(cut, 0) << "of " << reads << " reads, these saw a result that was not whole";
    expect_results(dir, want, "after the runs");
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"}))
        << "temporaries were left behind";
}

// The previous run's set stays whole when the next run on the same input
// cannot write its last result, because the disk fills up or because the
// run is killed while it writes.
TEST(RuvoFaults, ARunThatFailsPartwayKeepsThePreviousSet)
{
    // whole-number times make the first results shorter than the phase portrait
    const std::string before = "puncte=40\n", next = "puncte=400\ndurata=399\n";
    const auto old_set = clean_results(before), new_set = clean_results(next);
    const size_t limit = std::max(new_set.at("in_x.dat").size(), new_set.at("in_v.dat").size());
    ASSERT_GT(new_set.at("in_faza.dat").size(), limit) << "the phase portrait must be the longest";
    for (const WriteCut &cut : write_cuts) {
        SCOPED_TRACE(cut.what);
        ScratchDir dir;
        write_file(dir.file("in.dat"), before);
        ASSERT_EQ(ruvo(dir, "in.dat").status, 0);
        write_file(dir.file("in.dat"), next);
        RunResult r = run_cut(cut, limit, {RUVO_EXE, "in.dat"}, dir.path());
        if (cut.killed) {
            EXPECT_TRUE(!r.exited && r.status == SIGXFSZ) << describe(r);
        } else {
            EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
            EXPECT_EQ(r.err, "Ruvo - in_faza.dat: " + std::string(strerror(EFBIG)) + "\n");
            EXPECT_EQ(names_in(dir),
                      (std::vector<std::string>{"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"}))
                << "temporaries were left behind";
        }
        expect_results(dir, old_set, cut.what);
    }
}

} // namespace
