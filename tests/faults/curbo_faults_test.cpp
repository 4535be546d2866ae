// curbo on files that fight back, run as curbo-shot runs it: each ends at
// once with curbo's own message or its documented result, in bounded
// memory, never with a hang or a crash. And curbo-shot's own output: never
// written over a data file, never left cut.
#include "faults.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

const std::string Waiting = "\n    Asteptati, va rog, initializez datele.\n";
const std::string NoGoodFile = "curbo -  Nici un fisier corect";
const std::string MoreThanRead =
    ": s-au citit numai primele puncte (400); --points all le citeste pe toate\n";
// the program and its sanitizer runtime; a gigabyte read in would be far above
const long MemoryBound = 256 * 1024;
// the pipe's buffer and the reader's own, with room to spare
const uint64_t StreamBound = 1 << 20;

RunResult shot(const ScratchDir &dir, const std::vector<std::string> &files)
{
    std::vector<std::string> argv{CURBO_SHOT, dir.file("shot.png")};
    argv.insert(argv.end(), files.begin(), files.end());
    return run(argv, dir.path());
}

// The only file fails with this message: curbo says so and ends with 1.
void expect_refused(const RunResult &r, const std::string &message)
{
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.out, NoGoodFile);
    EXPECT_EQ(r.err, Waiting + message);
    EXPECT_LT(r.peak_kib, MemoryBound) << "peak memory in KiB";
}

// The file is shown: curbo reaches its main menu and curbo-shot ends there.
void expect_shown(const RunResult &r, const ScratchDir &dir, const std::string &message = "")
{
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Waiting + message);
    EXPECT_TRUE(std::filesystem::exists(dir.file("shot.png")));
    EXPECT_LT(r.peak_kib, MemoryBound) << "peak memory in KiB";
}

std::string numbered_lines(int n)
{
    std::string s;
    s.reserve((size_t)n * 16);
    for (int k = 0; k < n; k++)
        s += std::to_string(k) + "," + std::to_string(-2 * k) + "\r\n";
    return s;
}

TEST(CurboFaults, AFileThatIsNotThere)
{
    ScratchDir dir;
    std::string name = dir.file("gone.dat");
    expect_refused(shot(dir, {name}), name + ": " + strerror(ENOENT) + "\n");
}

TEST(CurboFaults, ADirectoryGivenAsAFile)
{
    ScratchDir dir;
    std::string name = dir.file("folder.dat");
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    expect_refused(shot(dir, {name}), name + ": " + strerror(EISDIR) + "\n");
}

// A file that opens but whose first read fails, whoever runs the test:
// the process's own memory image, read at address 0.
TEST(CurboFaults, AFileWhoseReadFails)
{
    ScratchDir dir;
    expect_refused(shot(dir, {"/proc/self/mem"}),
                   std::string("/proc/self/mem: ") + strerror(EIO) + "\n");
}

// As root, who may read a file of mode 000, curbo-shot runs as a user
// without privileges, from a copy in a folder of that user's.
TEST(CurboFaults, AFileWithoutReadPermission)
{
    ScratchDir dir;
    std::string name = write_file(dir.file("locked.dat"), "1,2\r\n");
    ASSERT_EQ(chmod(name.c_str(), 0), 0);
    std::vector<std::string> argv{CURBO_SHOT, dir.file("shot.png"), name};
    if (running_as_root()) {
        ASSERT_EQ(chown(dir.path().c_str(), UnprivilegedId, UnprivilegedId), 0);
        argv[0] = reachable_copy(CURBO_SHOT, dir.path());
    }
    expect_refused(run(as_unprivileged(argv), dir.path()), name + ": " + strerror(EACCES) + "\n");
}

// A gigabyte whose first mebibyte comes from fill, the rest a hole.
void gigabyte_file(const std::string &path, const Filler &fill)
{
    std::string head(StreamBound, '\0');
    fill(head.data(), head.size());
    sparse_file(path, head, GiB);
}

TEST(CurboFaults, AGigabyteOfDigitsWithoutALineEnd)
{
    ScratchDir dir;
    std::string name = dir.file("digits.dat");
    gigabyte_file(name, digits());
    expect_refused(shot(dir, {name}), name + ": numar prea lung (peste 24 de caractere)\n");
}

TEST(CurboFaults, AGigabyteOfRandomBytes)
{
    ScratchDir dir;
    std::string name = dir.file("noise.dat");
    gigabyte_file(name, random_bytes(20261224));
    // separators are rare in noise: a value runs past its 24 bytes at once
    expect_refused(shot(dir, {name}), name + ": numar prea lung (peste 24 de caractere)\n");
}

// A million good lines at the head of a file of a gigabyte: the first 400
// points are shown, one line says that there were more, and the rest is
// never read.
TEST(CurboFaults, AMillionLinesInAGigabyte)
{
    ScratchDir dir;
    std::string name = dir.file("million.dat");
    sparse_file(name, numbered_lines(1000000), GiB);
    expect_shown(shot(dir, {name}), dir, name + MoreThanRead);
}

// A pipe is no file to read: refused at once, without waiting for its
// writer or taking its bytes, and the good file after it is shown.
TEST(CurboFaults, AMillionLinesStreamed)
{
    ScratchDir dir;
    std::string name = dir.file("million.dat");
    auto text = std::make_shared<std::string>(numbered_lines(1000000));
    auto at = std::make_shared<size_t>(0);
    StreamedFile stream(name, text->size(), [text, at](char *buf, size_t size) {
        memcpy(buf, text->data() + *at, size);
        *at += size;
    });
    std::string good = write_file(dir.file("good.dat"), "1,2\r\n3,4\r\n");
    RunResult r = shot(dir, {name, good});
    EXPECT_LT(stream.written(), StreamBound) << "bytes fed before curbo stopped reading";
    expect_shown(r, dir, name + ": nu este un fisier obisnuit\n");
}

// A pipe nobody writes to does not hold curbo up: it is refused without a
// wait, and the good file after it is shown.
TEST(CurboFaults, APipeNobodyFeedsIsRefusedAtOnce)
{
    ScratchDir dir;
    std::string name = dir.file("fifo.dat");
    UnfedPipe pipe(name);
    std::string good = write_file(dir.file("good.dat"), "1,2\r\n3,4\r\n");
    RunResult r = shot(dir, {name, good});
    EXPECT_FALSE(pipe.was_needed()) << "curbo waited on the pipe until the guard set it free";
    expect_shown(r, dir, name + ": nu este un fisier obisnuit\n");
}

// A file that is refused costs its pause and nothing else: the good file
// after it is still shown.
TEST(CurboFaults, BadFilesBeforeAGoodOne)
{
    ScratchDir dir;
    std::string folder = dir.file("folder.dat");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string digits_name = dir.file("digits.dat");
    gigabyte_file(digits_name, digits());
    std::string good = write_file(dir.file("good.dat"), "1,2\r\n3,4\r\n");
    RunResult r = shot(dir, {dir.file("gone.dat"), folder, "/proc/self/mem", digits_name, good});
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, Waiting + dir.file("gone.dat") + ": " + strerror(ENOENT) + "\n" + folder +
                         ": " + strerror(EISDIR) + "\n/proc/self/mem: " + strerror(EIO) + "\n" +
                         digits_name + ": numar prea lung (peste 24 de caractere)\n");
}

} // namespace

namespace
{

const std::string Usage =
    "folosire: curbo-shot [--keys \"TASTE\"] [--points N|all] [--] OUT.png FISIER...\n";

struct NoShot {
    const char *what;
    std::vector<std::string> args; // after the program's name, in the scratch folder
    std::string err;
};

// A command line that is no proper run ends with status 2 before anything
// is written: the data files stay as they were and no file is added.
TEST(CurboShotFaults, AnOutThatIsNoPictureIsNeverWritten)
{
    const std::string refused = " exista si nu este o imagine PNG; nu scriu peste el\n";
    const NoShot cases[] = {
        {"one data file and nothing else", {"run.dat"}, Usage},
        {"two data files", {"run.dat", "b.dat"}, Usage},
        {"keys and one data file", {"--keys", "Esc", "run.dat"}, Usage},
        {"a picture and no file", {"new.png"}, Usage},
        {"a data file named as a picture", {"run.png", "b.dat"}, "curbo-shot: run.png" + refused},
        {"a folder named as a picture",
         {"folder.png", "b.dat"},
         "curbo-shot: folder.png" + refused},
        {"a link named as a picture", {"link.png", "b.dat"}, "curbo-shot: link.png" + refused},
    };
    const std::string data = "1,2\r\n3,4\r\n";
    for (const NoShot &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        for (const char *name : {"run.dat", "b.dat", "run.png"})
            write_file(dir.file(name), data);
        ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0700), 0);
        std::filesystem::create_symlink("run.dat", dir.file("link.png"));
        const std::vector<std::string> before = names_in(dir);
        std::vector<std::string> argv{CURBO_SHOT};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = run(argv, dir.path());
        ASSERT_TRUE(r.exited) << describe(r);
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(names_in(dir), before) << "a file was added";
        for (const char *name : {"run.dat", "b.dat", "run.png"})
            EXPECT_EQ(slurp(dir.file(name)), data) << name << " was written over";
    }
}

// A picture that cannot be written whole leaves the one before it whole,
// when the disk fills up and when the run is killed while it writes.
TEST(CurboShotFaults, AFailedOrKilledWriteLeavesTheOldPicture)
{
    for (const WriteCut &cut : write_cuts) {
        SCOPED_TRACE(cut.what);
        ScratchDir dir;
        write_file(dir.file("a.dat"), "1,2\r\n3,4\r\n");
        write_file(dir.file("b.dat"), numbered_lines(400));
        ASSERT_EQ(run({CURBO_SHOT, "shot.png", "a.dat"}, dir.path()).status, 0);
        const std::string old_picture = slurp(dir.file("shot.png"));
        RunResult r = run_cut(cut, 1000, {CURBO_SHOT, "shot.png", "b.dat"}, dir.path());
        if (cut.killed) {
            EXPECT_TRUE(!r.exited && r.status == -SIGXFSZ) << describe(r);
        } else {
            EXPECT_TRUE(r.exited && r.status == 2) << describe(r);
            EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.dat", "b.dat", "shot.png"}))
                << "a temporary was left behind";
        }
        EXPECT_TRUE(slurp(dir.file("shot.png")) == old_picture) << "the old picture was cut";
    }
}

} // namespace

namespace
{

struct Escaped {
    const char *what;
    std::vector<std::string> args; // after the program's name, in the scratch folder
    int status;
    std::string err;
};

// A name in a message of curbo or curbo-shot is shown as Ruvo.exe shows it:
// a line end or an escape byte in it neither breaks the line nor reaches
// the terminal.
TEST(CurboShotFaults, NamesInMessagesAreEscaped)
{
    const std::string gone = std::string(": ") + strerror(ENOENT) + "\n";
    const Escaped cases[] = {
        {"a data file with a line end",
         {"shot.png", "no\nsuch.dat"},
         1,
         Waiting + "no\\nsuch.dat" + gone},
        {"a data file with an escape sequence",
         {"shot.png", "\x1b[2J.dat"},
         1,
         Waiting + "\\x1b[2J.dat" + gone},
        {"a data file with a backslash",
         {"shot.png", "back\\n.dat"},
         1,
         Waiting + "back\\\\n.dat" + gone},
        {"a picture in a folder that is not there",
         {"no\nsuch/shot.png", "a.dat"},
         2,
         Waiting + "no\\nsuch/shot.png" + gone},
        {"a picture name that is a data file",
         {"a\r.png", "a.dat"},
         2,
         "curbo-shot: a\\r.png exista si nu este o imagine PNG; nu scriu peste el\n"},
        {"a key name",
         {"--keys", "Es\x1b[c", "shot.png", "a.dat"},
         2,
         "curbo-shot: nume de tasta necunoscut \"Es\\x1b[c\"\n"},
    };
    for (const Escaped &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(dir.file("a.dat"), "1,2\r\n3,4\r\n");
        write_file(dir.file("a\r.png"), "1,2\r\n");
        std::vector<std::string> argv{CURBO_SHOT};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = run(argv, dir.path());
        EXPECT_TRUE(r.exited && r.status == c.status) << describe(r);
        EXPECT_EQ(r.err, c.err);
    }
}

// A run ended by SIGTERM, SIGINT or SIGHUP just before its picture is put
// in place takes the temporary away and leaves the old picture.
TEST(CurboShotFaults, ARunEndedByASignalLeavesNoTemporary)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        write_file(dir.file("a.dat"), "1,2\r\n3,4\r\n");
        ASSERT_EQ(run({CURBO_SHOT, "shot.png", "a.dat"}, dir.path()).status, 0);
        const std::string old_picture = slurp(dir.file("shot.png"));
        write_file(dir.file("b.dat"), numbered_lines(400));
        Started s;
        const bool stopped =
            start_stopped_at_rename({CURBO_SHOT, "shot.png", "b.dat"}, dir.path(), &s);
        EXPECT_TRUE(stopped) << "curbo-shot never came to its rename";
        EXPECT_EQ(names_starting(dir, ".curbo-shot.").size(), 1u) << "no temporary to take away";
        kill(s.pid, sig);
        kill(s.pid, SIGCONT);
        RunResult r = finish(s);
        EXPECT_TRUE(!r.exited && r.status == -sig) << describe(r);
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.dat", "b.dat", "shot.png"}))
            << "a temporary was left behind";
        EXPECT_TRUE(slurp(dir.file("shot.png")) == old_picture) << "the old picture was replaced";
    }
}

} // namespace
