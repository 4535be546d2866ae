// The results reader: the character rules, the limits, the three error boxes,
// and that a failed read leaves the points as they were.
#include "support.h"

#include <QFile>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char *const CannotOpen = "Fisierul specificat nu poate fi deschis.";
const char *const ReadError = "Eroare la citirea din fisier.";
const char *const ContentError = "Fisierul contine erori.";
const char *const OutOfMemory = "Fisierul are prea multe puncte pentru memoria libera.";

using Points = std::vector<std::pair<double, double>>;

// Lines numbered lines "I,2I" open the file, and as many points open the
// expected ones; they are made when a case runs, not when every test
// program of this file starts and lists its cases.
struct ReadCase {
    const char *Name;
    std::string Bytes = {};      // after the numbered lines
    Points Expected = {};        // when Error is null, after the numbered points
    const char *Error = nullptr; // the box's text otherwise
    int Lines = 0;
};

void PrintTo(const ReadCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

std::string Repeat(const std::string &Line, int Times)
{
    std::string Out;
    for (int I = 0; I < Times; ++I)
        Out += Line;
    return Out;
}

Points Numbered(int N)
{
    Points Out;
    for (int I = 0; I < N; ++I)
        Out.push_back({double(I), 2.0 * I});
    return Out;
}

std::string NumberedLines(int N)
{
    std::string Out;
    for (int I = 0; I < N; ++I)
        Out += std::to_string(I) + "," + std::to_string(2 * I) + "\r\n";
    return Out;
}

std::string FileBytes(const ReadCase &Case)
{
    return NumberedLines(Case.Lines) + Case.Bytes;
}

Points ExpectedPoints(const ReadCase &Case)
{
    Points Out = Numbered(Case.Lines);
    Out.insert(Out.end(), Case.Expected.begin(), Case.Expected.end());
    return Out;
}

const double Inf = std::numeric_limits<double>::infinity();
const std::string Long255 = std::string(254, '0') + "1"; // reads as 1

const ReadCase ReadCases[] = {
    {"LineFeeds", "1,2\n3,4\n", {{1, 2}, {3, 4}}},
    {"CarriageReturnLineFeeds", "1,2\r\n3,4\r\n", {{1, 2}, {3, 4}}},
    {"NoFinalLineEnd", "1,2\n3,4", {{1, 2}}},
    {"CarriageReturnsOnlyEndNoLine", "1,2\r3,4\r", {}},
    {"CarriageReturnDroppedInsideLine", "1,2\r3,4\r\n", {{1, 23}}},
    {"EmptyLinesSkipped", "\n\n1,2\n\n\r\n3,4\n\n", {{1, 2}, {3, 4}}},
    {"ExponentsAndSigns", "1.5e-3,-2\n+.5,1e2\n", {{0.0015, -2}, {0.5, 100}}},
    {"FirstCommaSplits", "1,2,3\n,5\n5,\n,\n", {{1, 2}, {0, 5}, {5, 0}, {0, 0}}},
    {"ConversionStopsAtNonNumber", "1-2,3\n1e,2\n", {{1, 3}, {1, 2}}},
    {"LoneSignsAndPointsReadAsZero", "-,.\n+e,e5\n", {{0, 0}, {0, 0}}},
    {"OutOfRangeIsInfinityOrZero", "1e999,-1e999\n1e-999,2\n", {{Inf, -Inf}, {0, 2}}},
    {"CtrlZEndsDataAndDropsCutLine",
     "1,2\n3,4\x1a"
     "5,6\n",
     {{1, 2}}},
    {"NothingReadAfterCtrlZ", "1,2\n\x1a x E\n", {{1, 2}}},
    {"EmptyFile", "", {}},
    {"LineFeedsOnly", "\n\n\n", {}},
    {"LongestNumberTexts", Long255 + "," + Long255 + "\n", {{1, 1}}},
    {.Name = "EightHundred", .Lines = 800},
    {.Name = "EightHundredAndUnterminatedLine", .Bytes = "5,5", .Lines = 800},
    {.Name = "OneLineOverEightHundred", .Lines = 801},
    {.Name = "MillionLines", .Lines = 1000000},
    {.Name = "MillionLinesAndALateFault",
     .Bytes = "1 2\n",
     .Error = ContentError,
     .Lines = 1000000},
    {.Name = "MillionLinesAndACtrlZ",
     .Bytes = "\x1a"
              "x\n",
     .Lines = 1000000},

    {"Blank", "1,2\n3, 4\n", {}, ContentError},
    {"Tab", "1,2\n3,\t4\n", {}, ContentError},
    {"CapitalE", "1,2\n1E2,3\n", {}, ContentError},
    {"ColumnTitles", "x,y\n1,2\n", {}, ContentError},
    {"InfinityText", "inf,1\n", {}, ContentError},
    {"NanText", "1,nan\n", {}, ContentError},
    {"HexText", "0x10,1\n", {}, ContentError},
    {"BadCharacterInUnterminatedLastLine", "1,2\n3 ", {}, ContentError},
    {"LineWithoutComma", "1,2\n5\n3,4\n", {}, ContentError},
    {"XTextOver255", "0" + Long255 + ",1\n", {}, ContentError},
    {"YTextOver255", "1,0" + Long255 + "\n", {}, ContentError},
    {"LineOver511", "1," + Repeat("2,", 300) + "\n", {}, ContentError},
    {"UnterminatedLineOver511", std::string(100000, '1'), {}, ContentError},
};

class ReaderTest : public GraphTest, public testing::WithParamInterface<ReadCase>
{
  protected:
    // Points that a failed read must leave in place.
    void Prefill()
    {
        WriteFile(Folder, "prefill.dat", "7,8\n9,10\n");
        ASSERT_EQ(Curve.LoadPoints("prefill.dat"), nullptr);
    }
    void ExpectPrefillKept()
    {
        ASSERT_EQ(Curve.Count, 2);
        EXPECT_EQ(Curve.X[0], 7);
        EXPECT_EQ(Curve.Y[0], 8);
        EXPECT_EQ(Curve.X[1], 9);
        EXPECT_EQ(Curve.Y[1], 10);
    }
    void ExpectOneErrorBox(const TBoxRecorder &Recorder, const char *Text)
    {
        ASSERT_EQ(Recorder.Boxes.size(), 1u);
        const TBoxRecord &Box = Recorder.Boxes[0];
        EXPECT_EQ(Box.Caption, "Eroare");
        EXPECT_EQ(Box.Text, Text);
        EXPECT_EQ(Box.Icon, QMessageBox::Critical);
        EXPECT_EQ(Box.Buttons, QMessageBox::Ok);
    }
};

} // namespace

TEST_P(ReaderTest, ReadsByTheCharacterRules)
{
    const ReadCase &Case = GetParam();
    WriteFile(Folder, "r.dat", QByteArray::fromStdString(FileBytes(Case)));
    Prefill();
    TBoxRecorder Recorder;
    int Result = Curve.ReadPoints("r.dat");
    if (Case.Error) {
        EXPECT_EQ(Result, -1);
        ExpectOneErrorBox(Recorder, Case.Error);
        ExpectPrefillKept();
        return;
    }
    ASSERT_EQ(Result, 0);
    EXPECT_TRUE(Recorder.Boxes.empty()) << Recorder.Boxes[0].Text.toStdString();
    const Points Expected = ExpectedPoints(Case);
    ASSERT_EQ(Curve.Count, int(Expected.size()));
    for (int I = 0; I < Curve.Count; ++I) {
        EXPECT_EQ(Curve.X[I], Expected[I].first) << "x of point " << I;
        EXPECT_EQ(Curve.Y[I], Expected[I].second) << "y of point " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTest, testing::ValuesIn(ReadCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// The reader in pieces side by side gives what one pass from the start
// gives: the same points or the same box text, on every hostile file of the
// table and of the fuzz seeds, whether the cuts fall in a line, on a line
// end, in a run of carriage returns or after a Ctrl-Z.
class PiecesTest : public GraphTest
{
  protected:
    void ExpectPiecesReadAsOnePass(const std::string &What, const QByteArray &Bytes)
    {
        WriteFile(Folder, "p.dat", Bytes);
        TCurveData Plain;
        const char *PlainFailure = Plain.LoadPoints("p.dat", 1);
        const int Everywhere = int(std::min<qsizetype>(Bytes.size() + 1, 2000));
        for (int Pieces : {2, 3, 7, 8, 64, Everywhere}) {
            TCurveData Cut;
            const char *Failure = Cut.LoadPoints("p.dat", Pieces);
            const std::string Where = What + " in " + std::to_string(Pieces) + " pieces";
            EXPECT_STREQ(Failure, PlainFailure) << Where;
            if (Failure || PlainFailure)
                continue;
            ASSERT_EQ(Cut.Count, Plain.Count) << Where;
            for (int I = 0; I < Plain.Count; ++I)
                if (Cut.X[I] != Plain.X[I] || Cut.Y[I] != Plain.Y[I]) {
                    ADD_FAILURE() << Where << ": point " << I << " is (" << Cut.X[I] << ", "
                                  << Cut.Y[I] << "), one pass gives (" << Plain.X[I] << ", "
                                  << Plain.Y[I] << ")";
                    break;
                }
        }
    }
};

TEST_F(PiecesTest, ReadTheTableAsOnePass)
{
    for (const ReadCase &Case : ReadCases)
        ExpectPiecesReadAsOnePass(Case.Name, QByteArray::fromStdString(FileBytes(Case)));
    // cuts in long runs that hold no line end, or only carriage returns
    ExpectPiecesReadAsOnePass("CarriageReturnRun",
                              "1,2\n" + QByteArray(3000, '\r') + "\n3,4\n" + QByteArray(500, '\r'));
    ExpectPiecesReadAsOnePass("CtrlZThenFault", "1,2\n3,4\n\x1a" + QByteArray(3000, 'x'));
    ExpectPiecesReadAsOnePass("FaultThenCtrlZ", "1,2\n3 4\n" + QByteArray(3000, '1') + "\x1a");
}

// Check(name, bytes) on every seed of the fuzz corpus.
static void
ForEachFuzzSeed(const std::function<void(const std::string &, const QByteArray &)> &Check)
{
    const QDir Seeds(FUZZ_SEEDS);
    const QStringList Names = Seeds.entryList(QDir::Files);
    ASSERT_FALSE(Names.isEmpty()) << "no seeds in " << FUZZ_SEEDS;
    for (const QString &Name : Names) {
        QFile Seed(Seeds.filePath(Name));
        ASSERT_TRUE(Seed.open(QIODevice::ReadOnly)) << Name.toStdString();
        Check(Name.toStdString(), Seed.readAll());
    }
}

TEST_F(PiecesTest, ReadTheFuzzSeedsAsOnePass)
{
    ForEachFuzzSeed([this](const std::string &Name, const QByteArray &Bytes) {
        ExpectPiecesReadAsOnePass(Name, Bytes);
    });
}

// A file read, then grown by appending, and read again from where the first
// read stopped gives what one read of the whole file gives: the same points
// or the same box text, on every file of the table and of the fuzz seeds,
// whether the first read ended on a line end, in a line, in a run of
// carriage returns or at a Ctrl-Z.
class AppendTest : public GraphTest
{
  protected:
    void ExpectAppendedReadAsWhole(const std::string &What, const QByteArray &Bytes)
    {
        // every cut in a small file, a spread of them in a large one
        const qsizetype Size = Bytes.size();
        const qsizetype Cuts = std::min<qsizetype>(Size + 1, Size > 100000 ? 6 : 300);
        for (qsizetype C = 0; C < Cuts; ++C)
            for (int Pieces : {1, 3})
                ExpectAppendedAt(What, Bytes, Cuts == Size + 1 ? C : Size * C / (Cuts - 1), Pieces);
    }
    void ExpectAppendedAt(const std::string &What, const QByteArray &Bytes, qsizetype Cut,
                          int Pieces)
    {
        const std::string Where = What + " grown after byte " + std::to_string(Cut) + ", " +
                                  std::to_string(Pieces) + " pieces";
        QFile::remove(Folder + "/a.dat");
        WriteFile(Folder, "a.dat", Bytes.left(Cut));
        TCurveData Before;
        if (Before.LoadPoints("a.dat") != nullptr)
            return; // no curve to go on from
        QFile File(Folder + "/a.dat");
        ASSERT_TRUE(File.open(QIODevice::Append)) << Where;
        File.write(Bytes.mid(Cut));
        File.close();
        TCurveData Whole, Grown;
        const char *WholeFailure = Whole.LoadPoints("a.dat", 1);
        const char *Failure = Grown.LoadPoints("a.dat", Pieces, &Before);
        EXPECT_STREQ(Failure, WholeFailure) << Where;
        if (Failure || WholeFailure)
            return;
        ASSERT_TRUE(Grown.Appended) << Where << ": read whole";
        ASSERT_TRUE(Before.AppendPoints(Grown)) << Where;
        ASSERT_EQ(Before.Count, Whole.Count) << Where;
        for (int I = 0; I < Whole.Count; ++I)
            if (Before.X[I] != Whole.X[I] || Before.Y[I] != Whole.Y[I]) {
                ADD_FAILURE() << Where << ": point " << I << " is (" << Before.X[I] << ", "
                              << Before.Y[I] << "), the whole file gives (" << Whole.X[I] << ", "
                              << Whole.Y[I] << ")";
                break;
            }
        // the next growth goes on from where a whole read would
        EXPECT_EQ(Before.Ends.End, Whole.Ends.End) << Where;
        EXPECT_EQ(Before.DataEnded, Whole.DataEnded) << Where;
    }
};

TEST_F(AppendTest, GrownFilesOfTheTableReadAsWhole)
{
    for (const ReadCase &Case : ReadCases)
        ExpectAppendedReadAsWhole(Case.Name, QByteArray::fromStdString(Case.Bytes));
    ExpectAppendedReadAsWhole("CarriageReturnRun",
                              "1,2\n" + QByteArray(300, '\r') + "\n3,4\n" + QByteArray(50, '\r'));
}

TEST_F(AppendTest, GrownFuzzSeedsReadAsWhole)
{
    ForEachFuzzSeed([this](const std::string &Name, const QByteArray &Bytes) {
        ExpectAppendedReadAsWhole(Name, Bytes);
    });
}

// Only a file that kept the bytes read, at least at both ends, is read from
// where the read stopped; a file changed otherwise is read whole.
TEST_F(AppendTest, FilesChangedOtherwiseAreReadWhole)
{
    const QByteArray Lines = QByteArray::fromStdString(NumberedLines(3000)); // 30 KB
    const QString Name = Folder + "/a.dat";
    auto Overwrite = [&](qint64 At, const char *Bytes) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        File.seek(At);
        File.write(Bytes);
    };
    auto Append = [&](const char *Bytes) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::Append));
        File.write(Bytes);
    };
    const struct {
        const char *What;
        std::function<void()> Change;
        bool Appended;
    } Cases[] = {
        {"Appended", [&] { Append("5,5\n"); }, true},
        {"FirstByteChanged", [&] { Overwrite(0, "9"), Append("5,5\n"); }, false},
        {"LastLineChanged", [&] { Overwrite(Lines.size() - 3, "9"), Append("5,5\n"); }, false},
        {"Shortened", [&] { QFile::resize(Name, Lines.size() / 2); }, false},
        {"CutAndWrittenLonger", [&] { WriteFile(Folder, "a.dat", Lines.left(100) + "\n" + Lines); },
         false},
        {"RenamedOverWithMore",
         [&] {
             WriteFile(Folder, "b.dat", Lines + "5,5\n");
             QFile::remove(Name);
             QFile::rename(Folder + "/b.dat", Name);
         },
         false},
        // the ends alone are compared: a change between them goes unseen
        {"MiddleChanged", [&] { Overwrite(Lines.size() / 2, "9"), Append("5,5\n"); }, true},
    };
    for (const auto &Case : Cases) {
        QFile::remove(Name);
        WriteFile(Folder, "a.dat", Lines);
        TCurveData Before, Grown, Whole;
        ASSERT_EQ(Before.LoadPoints("a.dat"), nullptr);
        Case.Change();
        ASSERT_EQ(Grown.LoadPoints("a.dat", 0, &Before), nullptr) << Case.What;
        ASSERT_EQ(Whole.LoadPoints("a.dat"), nullptr) << Case.What;
        EXPECT_EQ(Grown.Appended, Case.Appended) << Case.What;
        if (!Case.Appended) {
            ASSERT_EQ(Grown.Count, Whole.Count) << Case.What;
            EXPECT_TRUE(std::equal(Grown.X, Grown.X + Grown.Count, Whole.X)) << Case.What;
            EXPECT_TRUE(std::equal(Grown.Y, Grown.Y + Grown.Count, Whole.Y)) << Case.What;
        } else {
            EXPECT_EQ(Before.Count + Grown.Count, Whole.Count) << Case.What;
            EXPECT_EQ(Grown.Count, 1) << Case.What << ": more read than the new line";
        }
    }
}

TEST_F(GraphTest, ReaderNumbersIgnoreTheProcessLocale)
{
    // Qt takes the C locale from the environment; a ',' locale must not matter.
    const std::string Saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
    WriteFile(Folder, "r.dat", "1.5,2.25\n");
    TBoxRecorder Recorder;
    int Result = Curve.ReadPoints("r.dat");
    std::setlocale(LC_ALL, Saved.c_str());
    ASSERT_EQ(Result, 0);
    ASSERT_EQ(Curve.Count, 1);
    EXPECT_EQ(Curve.X[0], 1.5);
    EXPECT_EQ(Curve.Y[0], 2.25);
}

TEST_F(ReaderTest, NamesThatCannotBeReadKeepThePoints)
{
    QDir(Folder).mkdir("folder.dat");
    const struct {
        const char *Name;
        const char *Text;
    } Cases[] = {
        {"missing.dat", CannotOpen},
        {"folder.dat", CannotOpen},
        {"/proc/self/mem", ReadError}, // opens, but reading offset 0 fails
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Prefill();
        TBoxRecorder Recorder;
        EXPECT_EQ(Curve.ReadPoints(Case.Name), -1);
        ExpectOneErrorBox(Recorder, Case.Text);
        ExpectPrefillKept();
    }
}

// A file of more points than the memory left holds: the reader's own text,
// not the content error, and the points read before stay. Tried in a child
// whose address space ends a little above what it holds already.
TEST_F(ReaderTest, AFileBeyondTheMemoryHasItsOwnTextAndKeepsThePoints)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory takes no address-space limit";
#else
    WriteFile(Folder, "huge.dat", QByteArray::fromStdString(Repeat("1,2\n", 4000000)));
    Prefill();
    const pid_t Child = fork();
    if (Child == 0) {
        long Pages = 0;
        if (std::FILE *Statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(Statm, "%ld", &Pages) != 1)
                _exit(10);
            std::fclose(Statm);
        }
        // 4 000 000 points take 96 MB; 32 MB more than now is far too little
        const rlim_t Limit = rlim_t(Pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32 << 20);
        const rlimit Bound = {Limit, Limit};
        if (setrlimit(RLIMIT_AS, &Bound) != 0)
            _exit(11);
        const char *Failure = Curve.LoadPoints("huge.dat");
        const bool Kept = Curve.Count == 2 && Curve.X[0] == 7 && Curve.Y[1] == 10;
        _exit(!Failure ? 1 : std::strcmp(Failure, OutOfMemory) != 0 ? 2 : !Kept ? 3 : 0);
    }
    ASSERT_GT(Child, 0);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status)) << "the child ended by signal " << WTERMSIG(Status);
    const char *const Outcomes[] = {"", "the file was read", "another text", "the points changed"};
    ASSERT_LT(WEXITSTATUS(Status), 4)
        << "the child could not limit itself: " << WEXITSTATUS(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 0) << Outcomes[WEXITSTATUS(Status)];
    ExpectPrefillKept();
#endif
}

TEST_F(ReaderTest, ErrorBoxBelongsToTheActiveWindow)
{
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    TBoxRecorder Recorder;
    Curve.ReadPoints("missing.dat");
    ASSERT_EQ(Recorder.Boxes.size(), 1u);
    EXPECT_EQ(Recorder.Boxes[0].Owner, Form1);
}

TEST(Extremes, MaxOfAndMinOfStartAtTheirBounds)
{
    const struct {
        std::vector<double> Values;
        double Max, Min;
    } Cases[] = {
        {{}, -1e31, 1e31}, {{-2e31, -5e31}, -1e31, -5e31}, {{2e31, 5e31}, 5e31, 1e31},
        {{3, 3}, 3, 3},    {{1, -4, 9, 2}, 9, -4},
    };
    for (const auto &Case : Cases) {
        int N = int(Case.Values.size());
        EXPECT_EQ(TCurveData::MaxOf(N, Case.Values.data()), Case.Max) << "MaxOf of " << N;
        EXPECT_EQ(TCurveData::MinOf(N, Case.Values.data()), Case.Min) << "MinOf of " << N;
    }
}
