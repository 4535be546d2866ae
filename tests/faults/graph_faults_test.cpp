// Graph against files and simulators that fight back: a result file of a
// gigabyte, one that vanishes between the dialog and the read, a pipe, an
// input too large to show, a folder that cannot be entered, a range wider
// than the largest double, and a simulator that crashes, is killed or
// writes nothing. Each ends with the command's own box or no box at all,
// and Graph goes on working.
#include "faults.h"
#include "support.h"

#include <QFileDialog>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

namespace
{

const QString CannotOpen = "Fisierul specificat nu poate fi deschis.";
const QString ContentError = "Fisierul contine erori.";
// the pipe's buffer and the reader's own, with room to spare
const uint64_t ReadBound = 1 << 20;

class GraphFaults : public GraphTest
{
  protected:
    // Points no read leaves behind, to see that a failed read keeps them.
    void Prefill()
    {
        WriteFile(Folder, "prefill.dat", "0.25,-0.75\n1.25,-1.75\n2.25,-2.75\n");
        ASSERT_EQ(Curve.LoadPoints("prefill.dat"), nullptr);
    }
    void ExpectPrefillKept()
    {
        ASSERT_EQ(Curve.Count, 3);
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Curve.X[I], I + 0.25) << "x of point " << I;
            EXPECT_EQ(Curve.Y[I], -I - 0.75) << "y of point " << I;
        }
    }
    static void ExpectOneBox(const TBoxRecorder &Recorder, const QString &Text)
    {
        ASSERT_EQ(Recorder.Boxes.size(), 1u);
        EXPECT_EQ(Recorder.Boxes[0].Caption, "Eroare");
        EXPECT_EQ(Recorder.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(Recorder.Boxes[0].Text, Text);
    }
    std::string Path(const char *Name)
    {
        return (Folder + "/" + Name).toStdString();
    }
};

// A pipe fed a gigabyte is no regular file: refused before a byte is read.
TEST_F(GraphFaults, AGigabyteStreamedIsRefusedAtOnce)
{
    const struct {
        const char *What;
        Filler Fill;
    } Cases[] = {
        {"digits without a line end", digits()},
        {"random bytes", random_bytes(20261224)},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        std::string Name = Path("stream.dat");
        StreamedFile Stream(Name, GiB, Case.Fill);
        Prefill();
        TBoxRecorder Recorder;
        EXPECT_EQ(Curve.ReadPoints(Name.c_str()), -1);
        EXPECT_LT(Stream.written(), ReadBound) << "bytes fed before the reader stopped";
        ExpectOneBox(Recorder, CannotOpen);
        ExpectPrefillKept();
        std::remove(Name.c_str());
    }
}

// Regular files of a gigabyte whose tail is a hole of NUL bytes: the
// reader stops at the first NUL byte, having read little beyond the lines
// before it.
TEST_F(GraphFaults, AGigabyteOnDiskIsRefusedAtOnce)
{
    std::string Lines;
    for (int K = 0; K < 1000000; ++K)
        Lines += std::to_string(K) + "," + std::to_string(-K) + "\r\n";
    const struct {
        const char *What;
        std::string Head;
    } Cases[] = {
        {"nothing but NUL bytes", ""},
        {"a million lines, then NUL bytes", Lines},
        {"two lines, then NUL bytes", "1,2\r\n3,4\r\n"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        sparse_file(Path("big.dat"), Case.Head, GiB);
        Prefill();
        TBoxRecorder Recorder;
        const uint64_t ReadBefore = bytes_read_so_far();
        EXPECT_EQ(Curve.ReadPoints("big.dat"), -1);
        EXPECT_LT(bytes_read_so_far() - ReadBefore, Case.Head.size() + ReadBound) << "bytes read";
        ExpectOneBox(Recorder, ContentError);
        ExpectPrefillKept();
    }
}

// The file is there when the dialog proposes it and gone when "&Desen
// Grafice" comes to read it: the box says so and the curve shown stays.
TEST_F(GraphFaults, AResultFileThatVanishesAfterTheDialog)
{
    ShowWithPaintBox(600, 400);
    // loaded once from this name, so that the dialog proposes it again
    LoadCurve("0,0\n10,1\n5,-1\n", "vanishing.dat");
    ASSERT_TRUE(CurveLoaded);
    const QImage Before = PaintBoxImage();

    const QString FullName = Folder + "/vanishing.dat";
    auto *Timer = new QTimer;
    Timer->setInterval(5);
    auto Polls = std::make_shared<int>(0);
    auto Removed = std::make_shared<bool>(false);
    // Accepts the proposal once the dialog shows it, then removes the file;
    // gives up after two seconds, so that a test that fails cannot hang.
    QObject::connect(Timer, &QTimer::timeout, [Timer, FullName, Polls, Removed] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        bool Ready = Dialog && Dialog->selectedFiles() == QStringList{FullName};
        if (!Ready && ++*Polls < 400)
            return;
        Timer->stop();
        Timer->deleteLater();
        if (!Dialog)
            return;
        if (!Ready) {
            Dialog->reject();
            return;
        }
        static_cast<QDialog *>(Dialog)->accept(); // QFileDialog hides it
        *Removed = QFile::remove(FullName);
    });
    Timer->start();
    TBoxRecorder Recorder;
    Form1->Button3->click();

    ASSERT_TRUE(*Removed) << "the dialog proposed the file and it was removed after the answer";
    ExpectOneBox(Recorder, CannotOpen);
    EXPECT_STREQ(Curve.FileName, "vanishing.dat");
    ASSERT_EQ(Curve.Count, 3) << "the points of the curve shown before";
    EXPECT_TRUE(PaintBoxImage() == Before) << "the curve shown before is still drawn";
}

// Simulators that end badly: Graph reports only a failed start, so none
// of these shows a box, and the next result loads and draws as usual.
TEST_F(GraphFaults, ASimulatorThatEndsBadlyLeavesGraphWorking)
{
    ShowWithPaintBox(600, 400);
    const struct {
        const char *What;
        const char *Script;
    } Cases[] = {
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n"},
        {"is killed", "#!/bin/sh\nkill -KILL $$\n"},
        {"aborts", "#!/bin/sh\nkill -ABRT $$\n"},
        {"writes nothing", "#!/bin/sh\nexit 0\n"},
        {"writes nothing and fails", "#!/bin/sh\nexit 3\n"},
    };
    int Points = 1;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        QString Simulator = WriteFile(Folder, "Ruvo.exe", Case.Script);
        QFile::setPermissions(Simulator, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        std::strcpy(Form1->InputFileName, "input.dat");
        {
            TBoxRecorder Recorder;
            Form1->Button2->click();
            EXPECT_TRUE(Recorder.Boxes.empty()) << Recorder.Boxes[0].Text.toStdString();
        }
        EXPECT_STREQ(Form1->InputFileName, "input.dat");

        // a curve of one more point each time, so that each load is seen
        ++Points;
        QByteArray Bytes;
        for (int K = 0; K < Points; ++K)
            Bytes += QByteArray::number(K) + "," + QByteArray::number(K * K) + "\n";
        TBoxRecorder Recorder;
        LoadCurve(Bytes);
        EXPECT_TRUE(Recorder.Boxes.empty()) << Recorder.Boxes[0].Text.toStdString();
        EXPECT_TRUE(CurveLoaded);
        EXPECT_EQ(Curve.Count, Points);
        Click(300, 200);
        EXPECT_NE(CursorPixelX, -1) << "a click still places the cross-hair";
    }
}

// A name typed into the dialog whose folder does not exist: the current
// folder cannot move there, and no command may take the file of the same
// name in the folder it stays in. Each fails as it does for a missing file.
TEST_F(GraphFaults, AFolderThatCannotBeEnteredIsNotReplacedByTheOldOne)
{
    ShowWithPaintBox(600, 400);
    WriteFile(Folder, "same.dat", "5,5\n6,7\n8,9\n");
    QString Simulator = WriteFile(Folder, "Ruvo.exe", "#!/bin/sh\ntouch ran\n");
    QFile::setPermissions(Simulator, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    const QString Typed = Folder + "/lipsa/same.dat";

    WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Folder + "/input.dat");
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    {
        TBoxRecorder Recorder;
        AnswerOpenDialog(Typed);
        Form1->Button1->click();
        ASSERT_EQ(Recorder.Boxes.size(), 1u) << "the input's exception box";
        EXPECT_EQ(Recorder.Boxes[0].Caption, "Velmora");
        EXPECT_TRUE(Recorder.Boxes[0].Text.contains("\"same.dat\"") &&
                    Recorder.Boxes[0].Text.contains(strerror(ENOENT)))
            << Recorder.Boxes[0].Text.toStdString();
        EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=2\n") << "the old folder's same.dat was shown";
    }
    {
        TBoxRecorder Recorder;
        Form1->Button2->click();
        ExpectOneBox(Recorder, "Calea catre fisier nu a fost gasita.");
        EXPECT_FALSE(QFile::exists(Folder + "/ran")) << "the old folder's Ruvo.exe was started";
    }

    LoadCurve("0,0\n10,1\n5,-1\n", "first.dat");
    ASSERT_EQ(Curve.Count, 3);
    const QImage Before = PaintBoxImage();
    {
        TBoxRecorder Recorder;
        AnswerOpenDialog(Typed);
        Form1->Button3->click();
        ExpectOneBox(Recorder, CannotOpen);
        EXPECT_EQ(Curve.Count, 3) << "the old folder's same.dat was read";
        EXPECT_TRUE(PaintBoxImage() == Before) << "the curve shown before is still drawn";
    }
}

// A pipe nobody writes to, chosen as the result or as the input: refused
// at once with the command's own failure, and Graph answers on.
TEST_F(GraphFaults, APipeChosenInTheDialogIsRefusedAtOnce)
{
    const struct {
        const char *What;
        bool Result;
    } Cases[] = {
        {"as the result", true},
        {"as the input", false},
    };
    WriteFile(Folder, "listed.dat",
              "1,2\n"); // the dialog lists no pipe, and is answered once it lists
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        UnfedPipe Pipe(Path("pipe.dat"));
        Prefill();
        TBoxRecorder Recorder;
        AnswerOpenDialog(Folder + "/pipe.dat");
        (Case.Result ? Form1->Button3 : Form1->Button1)->click();
        EXPECT_FALSE(Pipe.was_needed()) << "Graph waited on the pipe";
        if (Case.Result) {
            ExpectOneBox(Recorder, CannotOpen);
            ExpectPrefillKept();
        } else {
            ASSERT_EQ(Recorder.Boxes.size(), 1u);
            EXPECT_EQ(Recorder.Boxes[0].Caption, "Velmora");
            EXPECT_TRUE(Recorder.Boxes[0].Text.endsWith("nu este un fisier obisnuit"))
                << Recorder.Boxes[0].Text.toStdString();
        }
        std::remove(Path("pipe.dat").c_str());
    }
}

// The input viewer takes no file above 4 MiB: refused at once with the
// exception box, having read next to nothing, and the text shown stays.
TEST_F(GraphFaults, AnInputTooLargeForTheViewerIsRefusedAtOnce)
{
    WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Folder + "/input.dat");
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    const struct {
        const char *What;
        std::function<void(const std::string &)> Make;
        const char *Reason;
    } Cases[] = {
        {"a link to an endless device",
         [](const std::string &Name) { symlink("/dev/zero", Name.c_str()); },
         "nu este un fisier obisnuit"},
        {"a gigabyte", [](const std::string &Name) { sparse_file(Name, "masa=1\n", GiB); },
         "fisierul este prea mare"},
        {"one byte over 4 MiB",
         [](const std::string &Name) { write_file(Name, std::string((4 << 20) + 1, 'a')); },
         "fisierul este prea mare"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        Case.Make(Path("big.dat"));
        TBoxRecorder Recorder;
        AnswerOpenDialog(Folder + "/big.dat");
        const uint64_t ReadBefore = bytes_read_so_far();
        Form1->Button1->click();
        EXPECT_LT(bytes_read_so_far() - ReadBefore, ReadBound) << "bytes read";
        ASSERT_EQ(Recorder.Boxes.size(), 1u);
        EXPECT_EQ(Recorder.Boxes[0].Caption, "Velmora");
        EXPECT_TRUE(Recorder.Boxes[0].Text.endsWith(Case.Reason))
            << Recorder.Boxes[0].Text.toStdString();
        EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
        std::remove(Path("big.dat").c_str());
    }
}

// Extremes whose difference is beyond the largest double: the curve is
// scaled all the same, each point where it lies in the frame (22..580 by
// 22..380).
TEST_F(GraphFaults, ARangeWiderThanTheLargestDoubleIsDrawnWhereItLies)
{
    ShowWithPaintBox(600, 400);
    const struct {
        const char *Text;
        int32_t PixelX[3], PixelY[3];
    } Cases[] = {
        {"-9e307,0\n0,1\n9e307,2\n", {22, 301, 580}, {380, 201, 22}},
        {"0,-9e307\n1,0\n2,9e307\n", {22, 301, 580}, {380, 201, 22}},
        {"-1.7e308,1.7e308\n1.7e308,-1.7e308\n0,0\n", {22, 580, 301}, {22, 380, 201}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Text);
        LoadCurve(Case.Text);
        ASSERT_EQ(Curve.Count, 3);
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Curve.PixelX(I), Case.PixelX[I]) << "x pixel of point " << I;
            EXPECT_EQ(Curve.PixelY(I), Case.PixelY[I]) << "y pixel of point " << I;
        }
    }
}

} // namespace
