// Graph follows its files: the result on the plot and the input in the viewer
// are read again when they change, after a quiet moment, by the rules of a
// load; the cursor keeps its point where the new curve has one.
#include "support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const QByteArray Zigzag = "0,0\n10,1\n20,0\n30,1\n40,0\n";

class FollowTest : public GraphTest
{
  protected:
    // A zigzag on the plot, the cursor on its third point (20, 0).
    void SetUp() override
    {
        GraphTest::SetUp();
        ShowWithPaintBox(400, 300);
        LoadCurve(Zigzag);
        ASSERT_EQ(Curve.Count, 5);
        Click(Curve.PixelX(2), Curve.PixelY(2));
        ASSERT_EQ(CursorIndex, 2);
    }
};

// What goes to stderr while it lives, kept in a file that a test reads while
// it waits for a line to come.
class TStderrLog
{
  public:
    explicit TStderrLog(const QString &FullName) : Path(QFile::encodeName(FullName).toStdString())
    {
        std::fflush(stderr);
        Saved = dup(2);
        const int Log = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(Log, 2);
        close(Log);
    }
    ~TStderrLog()
    {
        std::fflush(stderr);
        dup2(Saved, 2);
        close(Saved);
    }
    std::string Text() const
    {
        std::ifstream In(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    // Lets the event loop run until Part has come, at most 5 s.
    bool Waits(const std::string &Part) const
    {
        return QTest::qWaitFor([&] { return Text().find(Part) != std::string::npos; }, 5000);
    }

  private:
    std::string Path;
    int Saved;
};

} // namespace

TEST_F(FollowTest, ResultRewrittenElsewhereIsReadAgainWithTheCursorOnItsPoint)
{
    const struct {
        QByteArray Bytes;
        int Count;
        const char *X, *Y; // the readout; empty when the cursor is gone
    } Cases[] = {
        {"0,0\n10,2\n25,5\n", 3, "X = 2.500E+1", "Y = 5.000E+0"},
        {"1,2\n2,1\n", 2, "X = ", "Y = "}, // no third point any more
    };
    for (const auto &Case : Cases) {
        LoadCurve(Zigzag);
        Click(Curve.PixelX(2), Curve.PixelY(2));
        TBoxRecorder Recorder;
        WriteFile(Folder, "curve.dat", Case.Bytes);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Curve.Count == Case.Count; }, 5000))
            << Case.Bytes.toStdString() << ": still " << Curve.Count << " points";
        EXPECT_TRUE(Recorder.Boxes.empty());
        EXPECT_EQ(Form1->Label1->text().toStdString(), Case.X) << Case.Bytes.toStdString();
        EXPECT_EQ(Form1->Label2->text().toStdString(), Case.Y) << Case.Bytes.toStdString();
        if (Case.Count > 2) {
            EXPECT_EQ(CursorPixelX, Curve.PixelX(2)) << "the cross-hair on the new point";
            EXPECT_EQ(CursorPixelY, Curve.PixelY(2));
        } else {
            EXPECT_EQ(CursorPixelX, -1) << "a cross-hair without its point";
        }
        const QImage Image = PaintBoxImage();
        const int Start = Case.Count - 2; // of the last line, drawn with its first pixel
        EXPECT_EQ(Image.pixel(Curve.PixelX(Start), Curve.PixelY(Start)), qRgb(255, 0, 0))
            << "the new curve is drawn";
    }
}

// A result that grows is read from where the last read stopped, and the
// plot then shows what a fresh load of the whole file shows: the same
// points, extremes and picture. The cursor stays on its point.
TEST_F(FollowTest, ResultAppendedToShowsWhatALoadOfTheWholeFileShows)
{
    const struct {
        const char *What;
        QByteArray Start, Added;
        int Count;
    } Cases[] = {
        {"within the extremes", Zigzag, "15,0.5\n", 6},
        {"beyond the extremes", Zigzag, "50,-3\n60,9\n", 7},
        {"a half-written line finished", "0,0\n10,1\n20,", "0\r\n30,4\r\n", 4},
    };
    for (const auto &Case : Cases) {
        LoadCurve(Case.Start);
        const int Before = Curve.Count;
        QFile File(Folder + "/curve.dat");
        ASSERT_TRUE(File.open(QIODevice::Append));
        File.write(Case.Added);
        File.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Curve.Count == Case.Count; }, 5000))
            << Case.What << ": still " << Curve.Count << " points";
        const std::vector<double> X(Curve.X, Curve.X + Curve.Count),
            Y(Curve.Y, Curve.Y + Curve.Count);
        const double Extremes[] = {XMin, XMax, YMin, YMax};
        const QImage Followed = PaintBoxImage();
        EXPECT_GT(Curve.Count, Before) << Case.What;

        AnswerOpenDialog(Folder + "/curve.dat");
        Form1->Button3->click();
        ASSERT_EQ(Curve.Count, Case.Count) << Case.What;
        EXPECT_EQ(X, std::vector<double>(Curve.X, Curve.X + Curve.Count)) << Case.What;
        EXPECT_EQ(Y, std::vector<double>(Curve.Y, Curve.Y + Curve.Count)) << Case.What;
        const double Loaded[] = {XMin, XMax, YMin, YMax};
        for (int I = 0; I < 4; ++I)
            EXPECT_EQ(Extremes[I], Loaded[I]) << Case.What << ": extreme " << I;
        const QImage Image = PaintBoxImage();
        int Differ = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                Differ += Image.pixel(X, Y) != Followed.pixel(X, Y);
        EXPECT_EQ(Differ, 0) << Case.What << ": pixels unlike a load of the whole file";
    }

    Click(Curve.PixelX(2), Curve.PixelY(2));
    ASSERT_EQ(CursorIndex, 2);
    const QString Readout = Form1->Label1->text() + Form1->Label2->text();
    QFile File(Folder + "/curve.dat");
    ASSERT_TRUE(File.open(QIODevice::Append));
    File.write("90,90\n");
    File.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Curve.Count == 5; }, 5000)) << Curve.Count;
    EXPECT_EQ(CursorIndex, 2);
    EXPECT_EQ(Form1->Label1->text() + Form1->Label2->text(), Readout);
    EXPECT_EQ(CursorPixelX, Curve.PixelX(2)) << "the cross-hair on its point, scaled anew";
    EXPECT_EQ(CursorPixelY, Curve.PixelY(2));
}

// The bytes read before are not read again: a digit changed in the middle
// of the result (beyond the ends that are compared) as a line is appended
// keeps its old value on the plot, while a load reads the file whole.
TEST_F(FollowTest, ResultAppendedToIsReadFromWhereTheLastReadStopped)
{
    QByteArray Lines;
    for (int I = 0; I < 3000; ++I)
        Lines += QByteArray::number(I) + ",1\n";
    LoadCurve(Lines);
    ASSERT_EQ(Curve.Count, 3000);
    const qsizetype Middle = Lines.indexOf("\n1500,") + 1;
    QFile File(Folder + "/curve.dat");
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    File.seek(Middle);
    File.write("7");
    File.seek(File.size());
    File.write("3000,2\n");
    File.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Curve.Count == 3001; }, 5000)) << Curve.Count;
    EXPECT_EQ(Curve.X[1500], 1500) << "the old bytes were read again";
    EXPECT_EQ(Curve.Y[3000], 2);
    AnswerOpenDialog(Folder + "/curve.dat");
    Form1->Button3->click();
    EXPECT_EQ(Curve.X[1500], 7500) << "a load reads the whole file";
}

TEST_F(FollowTest, ResultCutAndWrittenAMomentLaterIsNeverReadEmpty)
{
    QFile File(Folder + "/curve.dat");
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.flush();
    QElapsedTimer Clock;
    Clock.start();
    bool SeenEmpty = false;
    while (Clock.elapsed() < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SeenEmpty = SeenEmpty || Curve.Count == 0;
    }
    File.write("5,5\n6,6\n7,7\n8,8\n");
    File.close();
    while (Clock.elapsed() < 1000 && Curve.Count != 4) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SeenEmpty = SeenEmpty || Curve.Count == 0;
    }
    EXPECT_FALSE(SeenEmpty) << "read between the cut and the write";
    EXPECT_EQ(Curve.Count, 4);
    EXPECT_EQ(Curve.X[0], 5);
}

// A truncation shows its size before its times change and its event comes,
// so an empty file is taken only once it has stayed so another quiet moment:
// a writer caught between the cut and the write never empties the plot.
TEST_F(FollowTest, ResultEmptiedIsTakenOnlyOnceItStaysEmpty)
{
    WriteFile(Folder, "curve.dat", "");
    QElapsedTimer Clock;
    Clock.start();
    bool EmptyTooSoon = false;
    while (Clock.elapsed() < 1500 && Curve.Count != 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EmptyTooSoon = EmptyTooSoon || (Curve.Count == 0 && Clock.elapsed() < 280);
    }
    EXPECT_FALSE(EmptyTooSoon) << "an empty file taken after one quiet moment";
    EXPECT_EQ(Curve.Count, 0) << "a file that stays empty is taken as such";
}

TEST_F(FollowTest, ResultThatNoLongerReadsKeepsTheCurveAndSaysWhyOnStderr)
{
    const struct {
        const char *What;
        std::function<void(const QString &)> Spoil;
        const char *Why;
    } Cases[] = {
        {"bad line",
         [](const QString &Name) { WriteFile(QFileInfo(Name).path(), "curve.dat", "1,2\nx,y\n"); },
         "Fisierul contine erori."},
        {"removed", [](const QString &Name) { QFile::remove(Name); },
         "Fisierul specificat nu poate fi deschis."},
    };
    for (const auto &Case : Cases) {
        LoadCurve(Zigzag);
        Click(Curve.PixelX(2), Curve.PixelY(2));
        ASSERT_EQ(CursorIndex, 2);
        TBoxRecorder Recorder;
        const QString Label = Form1->Label1->text();
        const std::string Line =
            "Graph: " + (Folder + "/curve.dat").toStdString() + ": " + Case.Why + "\n";
        const TStderrLog Said(Scratch.filePath("stderr.log"));
        Case.Spoil(Folder + "/curve.dat");
        ASSERT_TRUE(Said.Waits(Line)) << Case.What << ": stderr got " << Said.Text();
        EXPECT_EQ(Said.Text(), Line) << Case.What;
        EXPECT_TRUE(Recorder.Boxes.empty()) << Case.What << ": a box came uninvited";
        EXPECT_EQ(Curve.Count, 5) << Case.What;
        EXPECT_EQ(Form1->Label1->text(), Label) << Case.What;
        EXPECT_EQ(CursorPixelX, Curve.PixelX(2)) << Case.What;
    }
}

TEST_F(FollowTest, ResultRewrittenByARunFromGraphIsReadAtOnceAndAFailureBoxed)
{
    QString Stub = Folder + "/Ruvo.exe";
    ASSERT_TRUE(QFile::copy(STUB_SIMULATOR, Stub));
    QFile::setPermissions(Stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(Folder, "input.dat", "a=1\n");
    std::strcpy(Form1->InputFileName, "input.dat");
    qputenv("STUB_RESULT", "curve.dat");
    const struct {
        const char *Text;
        int Count;
        QStringList Boxes;
    } Cases[] = {
        {"0,0\n10,7\n20,8\n", 3, {}},
        {"0,0\nrau\n", 3, {"Fisierul contine erori."}}, // the curve before stays
    };
    for (const auto &Case : Cases) {
        qputenv("STUB_RESULT_TEXT", Case.Text);
        TBoxRecorder Recorder;
        Form1->Button2->click();
        // no wait: the run has ended, and what it wrote is on the plot
        EXPECT_EQ(Curve.Count, Case.Count) << Case.Text;
        EXPECT_EQ(Curve.Y[2], 8) << Case.Text;
        EXPECT_EQ(Form1->Label2->text(), "Y = 8.000E+0") << Case.Text;
        QStringList Texts;
        for (const TBoxRecord &Box : Recorder.Boxes)
            Texts << Box.Text;
        EXPECT_EQ(Texts, Case.Boxes) << Case.Text;
        EXPECT_FALSE(Form1->FileWatch2->TakeChange()) << Case.Text << ": a change left to tell";
        EXPECT_EQ(Recorder.Boxes.size(), size_t(Case.Boxes.size())) << Case.Text;
    }
    qunsetenv("STUB_RESULT");
    qunsetenv("STUB_RESULT_TEXT");
}

TEST_F(FollowTest, ViewerFollowsItsInputAndKeepsTheTextWhenItNoLongerReads)
{
    QString Input = WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Input);
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    WriteFile(Folder, "input.dat", "masa=3\r\namortizare=0.1\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return Form2->Memo1->toPlainText() == "masa=3\namortizare=0.1\n"; }, 5000))
        << "the viewer shows " << Form2->Memo1->toPlainText().toStdString();

    TBoxRecorder Recorder;
    {
        const std::string Line =
            "Graph: Fisierul \"" + Input.toStdString() + "\" nu poate fi incarcat";
        const TStderrLog Said(Scratch.filePath("stderr.log"));
        QFile::remove(Input);
        ASSERT_TRUE(Said.Waits("\n")) << "stderr got " << Said.Text();
        EXPECT_EQ(Said.Text().rfind(Line, 0), 0u) << Said.Text();
    }
    EXPECT_TRUE(Recorder.Boxes.empty());
    EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=3\namortizare=0.1\n");

    // A closed viewer follows nothing.
    Form2->close();
    WriteFile(Folder, "input.dat", "masa=4\n");
    EXPECT_FALSE(Form1->FileWatch1->TakeChange()) << "the closed viewer's file is still watched";
    EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=3\namortizare=0.1\n");
}

// The viewer follows by the plot's rule: an input cut and written a moment
// later never shows the empty text, whether the write comes before the
// quiet moment, between it and the second one an empty file waits, or
// just before that second one ends.
TEST_F(FollowTest, ViewerInputCutAndWrittenAMomentLaterIsNeverShownEmpty)
{
    const QString Input = WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Input);
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    for (int Gap : {60, 160, 230, 290}) {
        const QString Before = Form2->Memo1->toPlainText();
        const QString After = "masa=" + QString::number(Gap) + "\n";
        QFile File(Input);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.flush();
        QElapsedTimer Clock;
        Clock.start();
        bool SeenEmpty = false;
        while (Clock.elapsed() < Gap) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            SeenEmpty = SeenEmpty || Form2->Memo1->toPlainText().isEmpty();
        }
        File.write(After.toUtf8());
        File.close();
        while (Clock.elapsed() < 5000 && Form2->Memo1->toPlainText() != After) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            SeenEmpty = SeenEmpty || Form2->Memo1->toPlainText().isEmpty();
        }
        EXPECT_FALSE(SeenEmpty) << "the empty text shown between the cut and a write " << Gap
                                << " ms later";
        EXPECT_EQ(Form2->Memo1->toPlainText(), After) << "after a cut " << Gap << " ms long";
        EXPECT_NE(Before, After);
    }
}

// A file that never goes quiet, a line appended every 20 ms, is still read
// again, on the plot and in the viewer, while the writer goes on.
TEST_F(FollowTest, FilesThatNeverGoQuietAreReadAgainWhileWritten)
{
    const QString Input = WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Input);
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    const int Points = Curve.Count;
    const QString Result = Folder + "/curve.dat";
    std::atomic<bool> Writing{true};
    std::thread Writer([&] {
        for (int K = 0; Writing; ++K) {
            for (const QString &Name : {Result, Input}) {
                QFile File(Name);
                if (File.open(QIODevice::Append))
                    File.write(Name == Input ? "amortizare=0.1\n" : "50,1\n");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // twice over, each time with more lines than before
    int SeenPoints = Points, SeenLines = 1, Reads = 0, Shows = 0;
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < 10000 && (Reads < 2 || Shows < 2)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (Curve.Count > SeenPoints)
            SeenPoints = Curve.Count, ++Reads;
        const int Lines = Form2->Memo1->toPlainText().count('\n');
        if (Lines > SeenLines)
            SeenLines = Lines, ++Shows;
    }
    Writing = false;
    Writer.join();
    EXPECT_GE(Reads, 2) << "plot: read " << Reads << " times, " << SeenPoints << " points";
    EXPECT_GE(Shows, 2) << "viewer: shown " << Shows << " times, " << SeenLines << " lines";
}
