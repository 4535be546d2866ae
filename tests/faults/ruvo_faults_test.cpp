// Ruvo.exe among files that fight back: an input that is a pipe, a device
// or huge; links and pipes planted where results or temporaries go; runs
// side by side on one input and on two of one stem; a result that cannot be
// put in place; and a run that fails, is killed or is stopped by a signal
// partway. Whatever happens, the results on disk are one run's complete set.
#include "faults.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const std::vector<std::string> Results = {"in_x.dat", "in_v.dat", "in_faza.dat"};
// the program and its sanitizer runtime; an input read without bound goes far above
const long MemoryBound = 256 * 1024;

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
// cannot write its last result, because the disk fills up or a file-size
// limit stops the write, also one that would kill the run by SIGXFSZ.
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
        // a limit that would kill it by SIGXFSZ is a full disk to it too
        EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
        EXPECT_EQ(r.err, "Ruvo - in_faza.dat: " + std::string(strerror(EFBIG)) + "\n");
        EXPECT_EQ(names_in(dir),
                  (std::vector<std::string>{"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"}))
            << "temporaries were left behind";
        expect_results(dir, old_set, cut.what);
    }
}

// What stands at each name of a folder, down to the file itself.
struct Standing {
    std::string bytes;
    ino_t ino;
    uid_t uid;
    mode_t mode;
    bool operator==(const Standing &) const = default;
};

std::map<std::string, Standing> standing(const ScratchDir &dir)
{
    std::map<std::string, Standing> files;
    for (const std::string &name : names_in(dir)) {
        struct stat st = {};
        lstat(dir.file(name).c_str(), &st);
        files[name] = {slurp(dir.file(name)), st.st_ino, st.st_uid, st.st_mode};
    }
    return files;
}

std::string listed(const std::map<std::string, Standing> &files)
{
    std::string list;
    for (const auto &[name, f] : files)
        list += " " + (name.size() > 24 ? "..." + name.substr(name.size() - 16) : name) +
                "(inode " + std::to_string(f.ino) + ", uid " + std::to_string(f.uid) + ", " +
                std::to_string(f.bytes.size()) + " bytes)";
    return list;
}

// An immutable file can be neither replaced nor linked to, even by root.
bool set_immutable(const std::string &path, bool on)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// users of the shared-folder case, made up: no account needs them
const uid_t RunsAs = 4242, OwnsTheOldOne = 4343;

struct Blocked {
    const char *what;
    std::string stem;
    bool as_root; // to give a file another owner or make it immutable
    // the obstacle, put among the old results; false: not to be had here
    std::function<bool(const ScratchDir &, const std::string &stem)> block;
    int err;                              // what the run says of STEM_faza.dat
    std::vector<std::string> prefix = {}; // the run as another user
};

// A result that cannot be put in place fails the run with one line, and
// the old set stays exactly as it was: the obstacles that can be seen
// beforehand stop it before the first rename, and when a rename fails all
// the same, the results renamed already are put back.
TEST(RuvoFaults, AResultThatCannotBePutInPlaceKeepsThePreviousSet)
{
    const std::string long_stem(247, 's'); // STEM_faza.dat is one byte over 255
    const std::vector<std::string> as_user = {
        "/usr/bin/setpriv", "--reuid=" + std::to_string(RunsAs),
        "--regid=" + std::to_string(RunsAs), "--clear-groups"};
    const Blocked cases[] = {
        {"a name too long for the file system", long_stem, false,
         [](const ScratchDir &, const std::string &) { return true; }, ENAMETOOLONG},
        {"another user's old result in a shared folder", "in", true,
         [](const ScratchDir &d, const std::string &) {
             return chmod(d.path().c_str(), 01777) == 0 &&
                    chown(d.file("in_x.dat").c_str(), RunsAs, RunsAs) == 0 &&
                    chown(d.file("in_v.dat").c_str(), RunsAs, RunsAs) == 0 &&
                    chown(d.file("in_faza.dat").c_str(), OwnsTheOldOne, OwnsTheOldOne) == 0;
         },
         EPERM, as_user},
        // seen only by the rename itself: the two before it are put back,
        // and a result that was not there before is taken away again
        {"an old result that may not be replaced, and no old velocity", "in", true,
         [](const ScratchDir &d, const std::string &) {
             return unlink(d.file("in_v.dat").c_str()) == 0 &&
                    set_immutable(d.file("in_faza.dat"), true);
         },
         EPERM},
        // the same where the old results are another user's, in the runner's
        // folder: under protected_hardlinks no link can keep them
        {"another user's old results in one's own folder, the last not to be replaced", "in", true,
         [](const ScratchDir &d, const std::string &) {
             bool ok = chown(d.path().c_str(), RunsAs, RunsAs) == 0;
             for (const char *name : {"in_x.dat", "in_v.dat", "in_faza.dat"})
                 ok = ok && chown(d.file(name).c_str(), OwnsTheOldOne, OwnsTheOldOne) == 0;
             return ok && set_immutable(d.file("in_faza.dat"), true);
         },
         EPERM, as_user},
    };
    std::string not_tried;
    for (const Blocked &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_root && geteuid() != 0) {
            not_tried += std::string(" ") + c.what + ";";
            continue;
        }
        ScratchDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        write_file(dir.file(c.stem + ".dat"), "puncte=5\n");
        for (const char *suffix : {"_x.dat", "_v.dat", "_faza.dat"})
            write_file(dir.file(c.stem + suffix), std::string("vechi") + suffix + "\r\n");
        if (!c.block(dir, c.stem)) {
            not_tried += std::string(" ") + c.what + " (" + strerror(errno) + ");";
            continue;
        }
        const auto before = standing(dir);
        std::vector<std::string> argv = c.prefix;
        argv.insert(argv.end(), {RUVO_EXE, c.stem + ".dat"});
        RunResult r = run(argv, dir.path());
        set_immutable(dir.file("in_faza.dat"), false);
        EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
        EXPECT_EQ(r.err, "Ruvo - " + c.stem + "_faza.dat: " + strerror(c.err) + "\n");
        EXPECT_EQ(r.out, "");
        const auto after = standing(dir);
        EXPECT_TRUE(after == before) << "before:" << listed(before) << "\nafter: " << listed(after);
    }
    if (!not_tried.empty())
        GTEST_SKIP() << "not tried here:" << not_tried;
}

// The environment of a run with a library preloaded, and more entries.
std::vector<std::string> preloading(const char *library, std::vector<std::string> more = {})
{
    // the preloaded library comes before the sanitizer's runtime, which would refuse to start
    const char *asan = getenv("ASAN_OPTIONS");
    more.push_back(std::string("LD_PRELOAD=") + library);
    more.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
    return more;
}

// Each result reaches the disk before its name does: every temporary that
// is renamed into place was synced after its last write. A crash of the
// machine just after the rename then finds the new result whole, not an
// empty file under its name.
TEST(RuvoFaults, EachResultIsSyncedBeforeItsRename)
{
    for (const bool old_set : {false, true}) {
        SCOPED_TRACE(old_set ? "over an old set" : "into an empty folder");
        ScratchDir dir, trace_dir;
        write_file(dir.file("in.dat"), "puncte=50\n");
        if (old_set) {
            ASSERT_EQ(ruvo(dir, "in.dat").status, 0);
        }
        const std::string trace = trace_dir.file("trace");
        Started s = start({RUVO_EXE, "in.dat"}, dir.path(),
                          preloading(SYNC_TRACE, {"SYNC_TRACE=" + trace}));
        RunResult r = finish(s);
        ASSERT_EQ(r.status, 0) << describe(r);
        std::map<std::string, std::string> last; // per name: "write" or "fsync"
        std::set<std::string> placed;
        std::istringstream lines(slurp(trace));
        std::string what, name;
        while (lines >> what >> name) {
            if (what == "rename" && name.starts_with(".Ruvo.exe.")) {
                EXPECT_EQ(last[name], "fsync") << name << " renamed before it was synced";
                placed.insert(name);
            } else if (what == "write" || what == "fsync") {
                last[name] = what;
            }
        }
        EXPECT_EQ(placed.size(), 3u) << "temporaries renamed, in the trace:\n" << slurp(trace);
    }
}

struct FewThreads {
    const char *what;
    std::vector<std::string> prefix; // before the program on the command line
    std::string threads_made;        // how many threads can be made; "": any
    bool unprivileged;               // run by a user of one process: a limit that holds
};

// The results are the same bytes however many threads the run has: one
// processor, no thread that can be made (the main one does all the work),
// one (it integrates; the main one makes the text and writes), two, or
// the one process the limit on the user's processes leaves. Enough points
// for many blocks of text, the last one short.
TEST(RuvoFaults, ResultsAreTheSameOnAnyNumberOfThreads)
{
    const std::string params = "puncte=300001\ndurata=30\nforta=0.7\npulsatie=1.3\n";
    const auto want = clean_results(params);
    const std::string said = "Ruvo - am scris in_x.dat (300001 puncte)\n"
                             "Ruvo - am scris in_v.dat (300001 puncte)\n"
                             "Ruvo - am scris in_faza.dat (300001 puncte)\n";
    const FewThreads cases[] = {
        {"on one processor", {"/usr/bin/taskset", "-c", "0"}, "", false},
        {"with no thread to be made", {}, "0", false},
        {"with one thread to be made", {}, "1", false},
        {"with two threads to be made", {}, "2", false},
        {"under a limit of one process", {"/usr/bin/prlimit", "--nproc=1", "--"}, "", true},
    };
    for (const FewThreads &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir home, dir;
        write_file(dir.file("in.dat"), params);
        std::vector<std::string> argv = c.prefix;
        if (c.unprivileged) {
            ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
            ASSERT_EQ(chmod(dir.file("in.dat").c_str(), 0644), 0);
            if (running_as_root()) {
                ASSERT_EQ(chown(dir.path().c_str(), UnprivilegedId, UnprivilegedId), 0);
            }
            argv.push_back(reachable_copy(RUVO_EXE, home.path()));
            argv = as_unprivileged(argv);
        } else {
            argv.push_back(RUVO_EXE);
        }
        argv.push_back("in.dat");
        std::vector<std::string> env;
        if (!c.threads_made.empty())
            env = preloading(NO_THREADS, {"NO_THREADS_AFTER=" + c.threads_made});
        if (c.unprivileged) {
            // the leak checker's own thread at the end cannot be made either
            const char *asan = getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
        }
        RunResult r = finish(start(argv, dir.path(), env));
        ASSERT_TRUE(r.exited && r.status == 0) << describe(r);
        EXPECT_EQ(r.out, said);
        EXPECT_EQ(r.err, "");
        expect_results(dir, want, c.what);
        EXPECT_EQ(names_in(dir),
                  (std::vector<std::string>{"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"}))
            << "temporaries were left behind";
    }
}

struct Unswapped {
    const char *what;
    uid_t old_owner; // of the old results; 0: the runner's own
    std::string err; // what the run says
};

// Where names cannot be swapped, the old results are kept by a second name
// (a hard link) until the last rename: a rename that fails puts them back
// from it. Where no link can keep them either (another user's files under
// protected_hardlinks), the run refuses before it changes anything.
TEST(RuvoFaults, WithoutSwapsTheOldResultsAreKeptByLinksOrNothingChanges)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give files another owner and make one immutable";
    const Unswapped cases[] = {
        {"the runner's own old results", RunsAs,
         "Ruvo - in_faza.dat: " + std::string(strerror(EPERM))},
        {"another user's old results", OwnsTheOldOne,
         "Ruvo - in_v.dat: rezultatul vechi nu poate fi pastrat (" + std::string(strerror(EPERM)) +
             "); nu am inlocuit nimic"},
    };
    for (const Unswapped &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chown(dir.path().c_str(), RunsAs, RunsAs), 0);
        write_file(dir.file("in.dat"), "puncte=5\n");
        for (const std::string &name : Results) {
            write_file(dir.file(name), "vechi " + name + "\r\n");
            ASSERT_EQ(chown(dir.file(name).c_str(), c.old_owner, c.old_owner), 0);
        }
        if (!set_immutable(dir.file("in_faza.dat"), true))
            GTEST_SKIP() << "no immutable files here: " << strerror(errno);
        const auto before = standing(dir);
        Started s =
            start({"/usr/bin/setpriv", "--reuid=" + std::to_string(RunsAs),
                   "--regid=" + std::to_string(RunsAs), "--clear-groups", RUVO_EXE, "in.dat"},
                  dir.path(), preloading(NO_SWAP));
        RunResult r = finish(s);
        set_immutable(dir.file("in_faza.dat"), false);
        EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
        EXPECT_EQ(r.err, c.err + "\n");
        const auto after = standing(dir);
        EXPECT_TRUE(after == before) << "before:" << listed(before) << "\nafter: " << listed(after);
    }
}

// The folder's lock, held by the test as a run holds it: a lock on the
// file .Ruvo.exe.lock in the folder, removed before it is let go. A run
// waits for it with its three temporaries complete.
class FolderLock
{
  public:
    explicit FolderLock(const ScratchDir &dir)
        : Name(dir.file(".Ruvo.exe.lock")),
          Fd(open(Name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644))
    {
        if (Fd < 0 || fchmod(Fd, 0644) != 0 || flock(Fd, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + dir.path());
    }
    ~FolderLock()
    {
        release();
    }
    void release()
    {
        if (Fd >= 0) {
            unlink(Name.c_str());
            close(Fd);
        }
        Fd = -1;
    }

  private:
    std::string Name;
    int Fd;
};

// Waits, at most ten seconds, until count names start with prefix.
bool wait_for_names(const ScratchDir &dir, const std::string &prefix, size_t count)
{
    for (int waited = 0; waited < 10000; waited += 2) {
        if (names_starting(dir, prefix).size() >= count)
            return true;
        usleep(2000);
    }
    return false;
}

// A run ended by SIGTERM, SIGINT or SIGHUP before its results are in place
// takes its temporaries away and leaves the old set; one that comes while
// the results are renamed waits until the new set is whole. A signal that
// the run was started with ignored (nohup) stays ignored.
TEST(RuvoFaults, ARunEndedByASignalLeavesNoTemporaries)
{
    const std::string before = "puncte=40\n", next = "puncte=50\nx0=2\n";
    const auto old_set = clean_results(before), new_set = clean_results(next);
    const std::vector<std::string> Set = {"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"};
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        // the test's own runner may have started it with some of them ignored
        const sighandler_t kept = signal(sig, SIG_DFL);
        for (const bool while_renaming : {false, true}) {
            SCOPED_TRACE(while_renaming ? "while the results are renamed"
                                        : "while the temporaries are written");
            ScratchDir dir;
            write_file(dir.file("in.dat"), before);
            ASSERT_EQ(ruvo(dir, "in.dat").status, 0);
            write_file(dir.file("in.dat"), next);
            Started s;
            if (while_renaming) {
                EXPECT_TRUE(start_stopped_at_rename({RUVO_EXE, "in.dat"}, dir.path(), &s))
                    << "Ruvo.exe never came to its renames";
            } else {
                FolderLock lock(dir);
                s = start({RUVO_EXE, "in.dat"}, dir.path());
                EXPECT_TRUE(wait_for_names(dir, ".Ruvo.exe.", 3)) << "no three temporaries";
                kill(s.pid, sig);
            }
            if (while_renaming)
                kill(s.pid, sig);
            kill(s.pid, SIGCONT);
            RunResult r = finish(s);
            EXPECT_TRUE(!r.exited && r.status == -sig) << describe(r);
            EXPECT_EQ(names_in(dir), Set) << "temporaries were left behind";
            expect_results(dir, while_renaming ? new_set : old_set, "after the signal");
        }
        signal(sig, SIG_IGN);
        ScratchDir dir;
        write_file(dir.file("in.dat"), next);
        {
            FolderLock lock(dir);
            Started s = start({RUVO_EXE, "in.dat"}, dir.path());
            EXPECT_TRUE(wait_for_names(dir, ".Ruvo.exe.", 3)) << "no three temporaries";
            kill(s.pid, sig);
            lock.release();
            RunResult r = finish(s);
            EXPECT_TRUE(r.exited && r.status == 0) << "ignored at the start: " << describe(r);
        }
        expect_results(dir, new_set, "after an ignored signal");
        signal(sig, kept);
    }
}

// Waits, at most ten seconds, until the started program has said text on
// stderr.
bool wait_for_stderr(const Started &s, const std::string &text)
{
    for (int waited = 0; waited < 10000; waited += 10) {
        if (slurp(s.output_dir + "/err").find(text) != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}

struct LockedFolder {
    const char *what;
    mode_t mode;
};

// A run that finds the folder locked by another waits for it and says so
// on stderr after a moment, also where it may write and search the folder
// but not read it; once the lock is let go it puts its results in place.
TEST(RuvoFaults, ARunWaitsForTheFolderLockAndSaysSo)
{
    const std::string params = "puncte=30\n";
    const auto want = clean_results(params);
    const std::string waiting = "Ruvo - astept sa se termine alta rulare in acest folder\n";
    const LockedFolder cases[] = {
        {"an ordinary folder", 0755},
        {"a folder that may be written and searched but not read", 0300},
    };
    for (const LockedFolder &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir home, dir;
        // the user without privileges reaches its copy of the program and the folder
        ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
        const std::string program = reachable_copy(RUVO_EXE, home.path());
        write_file(dir.file("in.dat"), params);
        ASSERT_EQ(chmod(dir.file("in.dat").c_str(), 0644), 0);
        if (running_as_root()) {
            ASSERT_EQ(chown(dir.path().c_str(), UnprivilegedId, UnprivilegedId), 0);
        }
        FolderLock lock(dir);
        ASSERT_EQ(chmod(dir.path().c_str(), c.mode), 0);
        Started s = start(as_unprivileged({program, "in.dat"}), dir.path());
        EXPECT_TRUE(wait_for_stderr(s, waiting)) << "no word of the wait";
        lock.release();
        RunResult r = finish(s);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        EXPECT_TRUE(r.exited && r.status == 0) << describe(r);
        EXPECT_EQ(r.err, waiting);
        expect_results(dir, want, "after the wait");
        EXPECT_EQ(names_in(dir),
                  (std::vector<std::string>{"in.dat", "in_faza.dat", "in_v.dat", "in_x.dat"}))
            << "the lock or temporaries were left behind";
    }
}

// Two inputs of one stem write to the same three names: runs of both side
// by side leave, each time, the set of one run, never a mixture.
TEST(RuvoFaults, RunsSideBySideOnTwoInputsOfOneStem)
{
    const std::string a = "puncte=400\nx0=1\nv0=0\n", b = "puncte=400\nx0=-3\nv0=2\n";
    const auto set_a = clean_results(a), set_b = clean_results(b);
    for (int round = 0; round < 100; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDir dir;
        write_file(dir.file("in.dat"), a);
        write_file(dir.file("in.txt"), b);
        std::vector<Started> runs;
        for (int k = 0; k < 8; k++)
            runs.push_back(start({RUVO_EXE, k % 2 ? "in.txt" : "in.dat"}, dir.path()));
        for (const Started &s : runs) {
            RunResult r = finish(s);
            EXPECT_EQ(r.status, 0) << describe(r);
        }
        std::map<std::string, std::string> left;
        for (const std::string &name : Results)
            left[name] = slurp(dir.file(name));
        ASSERT_TRUE(left == set_a || left == set_b)
            << "the set left is a mixture: x from "
            << (left["in_x.dat"] == set_a.at("in_x.dat") ? "a" : "b") << ", v from "
            << (left["in_v.dat"] == set_a.at("in_v.dat") ? "a" : "b") << ", faza from "
            << (left["in_faza.dat"] == set_a.at("in_faza.dat") ? "a" : "b");
    }
}

} // namespace
