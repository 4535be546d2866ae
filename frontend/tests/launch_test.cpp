// The simulator start: the no-input box, the error texts of failed starts,
// and what a started simulator receives, through a stub that records it.
#include "support.h"

#include "forms/OpenDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace
{

class LaunchTest : public GraphTest
{
  protected:
    // Copies the recording stub to Dir/Ruvo.exe.
    void InstallStub(const QString &Dir)
    {
        QString Target = Dir + "/Ruvo.exe";
        QFile::remove(Target);
        ASSERT_TRUE(QFile::copy(STUB_SIMULATOR, Target));
        QFile::setPermissions(Target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Recorded(const QString &Dir)
    {
        QFile File(Dir + "/ruvo-args.txt");
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    }
    // Runs "&Start Simulare" and returns the texts of the boxes it showed.
    QStringList Start()
    {
        TBoxRecorder Recorder;
        Form1->Button2->click();
        QStringList Texts;
        for (const TBoxRecord &Box : Recorder.Boxes) {
            EXPECT_EQ(Box.Caption, "Eroare");
            EXPECT_EQ(Box.Icon, QMessageBox::Critical);
            EXPECT_EQ(Box.Buttons, QMessageBox::Ok);
            EXPECT_EQ(Box.Owner, Form1);
            Texts << Box.Text;
        }
        return Texts;
    }
    void SetInput(const char *Name)
    {
        std::strcpy(Form1->InputFileName, Name);
    }
};

const QString NotFound = "Calea catre fisier nu a fost gasita.";
const QString BadFormat = "Formatare eronata a comenzii.(rescrieti argumetul - INT MODE)";

} // namespace

TEST_F(LaunchTest, NoInputChosenStartsNothing)
{
    InstallStub(Folder);
    EXPECT_EQ(Start(), QStringList{"Nu ati specificat fisierul de simulat."});
    EXPECT_TRUE(Recorded(Folder).isEmpty());
}

TEST_F(LaunchTest, FailedStartsAreReportedByCause)
{
    const struct {
        const char *Name;
        QByteArray Content; // of ./Ruvo.exe; empty for none
        QFile::Permissions Permissions;
        QString Text;
    } Cases[] = {
        {"missing", {}, {}, NotFound},
        {"not executable", "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner, BadFormat},
        {"no program format", "just text\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
         BadFormat},
    };
    SetInput("input.dat");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Folder + "/Ruvo.exe");
        if (!Case.Content.isEmpty()) {
            WriteFile(Folder, "Ruvo.exe", Case.Content);
            QFile::setPermissions(Folder + "/Ruvo.exe", Case.Permissions);
        }
        EXPECT_EQ(Start(), QStringList{Case.Text});
    }
    QDir(Folder).mkdir("Ruvo.exe");
    EXPECT_EQ(Start(), QStringList{BadFormat}) << "a folder named Ruvo.exe";
}

TEST_F(LaunchTest, SearchPathIsNotUsed)
{
    QString Elsewhere = Folder + "/bin";
    QDir(Folder).mkdir("bin");
    InstallStub(Elsewhere);
    QByteArray OldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Elsewhere) + ":" + OldPath);
    SetInput("input.dat");
    QStringList Texts = Start();
    qputenv("PATH", OldPath);
    EXPECT_EQ(Texts, QStringList{NotFound});
    EXPECT_TRUE(Recorded(Elsewhere).isEmpty());
}

TEST_F(LaunchTest, SimulatorGetsTheNameAsOneArgumentInTheCurrentFolder)
{
    InstallStub(Folder);
    // A name that starts with a dash goes with its folder: the simulator
    // would take it for an option.
    const struct {
        const char *Name, *Argument;
    } Cases[] = {
        {"my input; --all.dat", "my input; --all.dat"},
        {"--version", "./--version"},
        {"-", "./-"},
        {"-a b.dat", "./-a b.dat"},
        {"a-b.dat", "a-b.dat"},
    };
    for (const auto &Case : Cases) {
        QFile::remove(Folder + "/ruvo-args.txt");
        SetInput(Case.Name);
        EXPECT_TRUE(Start().isEmpty()) << Case.Name;
        EXPECT_EQ(Recorded(Folder),
                  "cwd=" + Folder + "\nargv[0]=Ruvo.exe\nargv[1]=" + Case.Argument + "\n");
    }
}

TEST_F(LaunchTest, ExitStatusIsNotReported)
{
    InstallStub(Folder);
    SetInput("input.dat");
    qputenv("STUB_EXIT", "1"); // the environment is inherited
    QStringList Texts = Start();
    qunsetenv("STUB_EXIT");
    EXPECT_TRUE(Texts.isEmpty());
    EXPECT_FALSE(Recorded(Folder).isEmpty()) << "the stub ran";
}

TEST_F(LaunchTest, StartsInTheFolderOfTheFileChosenLast)
{
    // Input chosen in one folder, a result file in another: the simulator is
    // looked up and run in the second, with the input's bare name.
    QDir(Folder).mkdir("inputs");
    QDir(Folder).mkdir("results");
    QString Inputs = Folder + "/inputs", Results = Folder + "/results";
    WriteFile(Inputs, "input.dat", "a=1\n");
    WriteFile(Results, "out.dat", "0,0\n1,1\n");
    InstallStub(Results);
    AnswerOpenDialog(Inputs + "/input.dat");
    Form1->Button1->click();
    AnswerOpenDialog(Results + "/out.dat");
    Form1->Button3->click();
    EXPECT_TRUE(Start().isEmpty());
    EXPECT_EQ(Recorded(Results), "cwd=" + Results + "\nargv[0]=Ruvo.exe\nargv[1]=input.dat\n");
}

TEST_F(LaunchTest, InputNamedLikeTheNoFileMarkCountsAsNone)
{
    InstallStub(Folder);
    WriteFile(Folder, "-no-file-", "a=1\n");
    WriteFile(Folder, "other.dat", ""); // a name the dialog lists, so the test waits less
    AnswerOpenDialog(Folder + "/-no-file-");
    Form1->Button1->click();
    EXPECT_EQ(Start(), QStringList{"Nu ati specificat fisierul de simulat."});
}

TEST_F(LaunchTest, TooLongAnEnvironmentIsTooManyArguments)
{
    InstallStub(Folder);
    SetInput("input.dat");
    qputenv("STUB_HUGE", QByteArray(200000, 'x')); // over the kernel's limit for one string
    QStringList Texts = Start();
    qunsetenv("STUB_HUGE");
    EXPECT_EQ(Texts, QStringList{"Prea multe argumente."});
    EXPECT_TRUE(Recorded(Folder).isEmpty());
}

TEST_F(LaunchTest, WhileTheSimulatorRunsWindowsRepaintAndInputIsDropped)
{
    InstallStub(Folder);
    SetInput("input.dat");
    ShowWithPaintBox(400, 300);
    int Paints = 0;
    TNotifyEvent Paint = Form1->PaintBox1->OnPaint;
    Form1->PaintBox1->OnPaint = [&](TObject *Sender) {
        ++Paints;
        Paint(Sender);
    };
    int Dialogs = 0;
    SetOpenDialogHook([&](TOpenDialog &) {
        ++Dialogs;
        return false;
    });
    bool Ran = false, Busy = false;
    int PaintsDuring = 0;
    QTimer::singleShot(100, [&] {
        Busy = QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        const int Before = Paints;
        Form1->PaintBox1->update(); // as when a window that covered it goes away
        // A click and a shortcut for "&Desen Grafice", on their way to Graph.
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
        QTimer::singleShot(100, [&, Before] {
            Ran = !QFile::exists(Folder + "/ruvo-done.txt");
            PaintsDuring = Paints - Before;
        });
    });
    qputenv("STUB_SLEEP_MS", "1500");
    QStringList Texts = Start();
    qunsetenv("STUB_SLEEP_MS");
    QCoreApplication::processEvents();
    SetOpenDialogHook(nullptr);
    EXPECT_TRUE(Texts.isEmpty());
    ASSERT_TRUE(Ran) << "the checks came after the simulator's end; make it slower";
    EXPECT_TRUE(Busy) << "no busy cursor during the run";
    EXPECT_GT(PaintsDuring, 0) << "no repaint during the run";
    EXPECT_EQ(Dialogs, 0) << "a click or a key during the run started a command";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
    EXPECT_TRUE(QFile::exists(Folder + "/ruvo-done.txt"));
}

// A simulator that waits on and on (for the lock of another run, say) holds
// Graph's command, but closing the main window ends the wait: the
// simulator is stopped before it writes anything, and Graph ends.
TEST_F(LaunchTest, ClosingTheWindowWhileTheSimulatorWaitsStopsItAndEndsGraph)
{
    InstallStub(Folder);
    WriteFile(Folder, "input.dat", "a=1\n");
    std::strcpy(Form1->InputFileName, "input.dat");
    Form1->show();
    qputenv("STUB_SLEEP_MS", "600000");
    qputenv("STUB_RESULT", "result.dat");
    bool Returned = false;
    QTimer::singleShot(0, [&] {
        Form1->Button2->click();
        Returned = true;
    });
    // once the simulator runs, the window manager asks the window to close
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (QFile::exists(Folder + "/ruvo-args.txt")) {
            Poll.stop();
            Form1->close();
        }
    });
    Poll.start(10);
    QTimer Watchdog; // fails the test rather than hanging it
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    Watchdog.start(30000);
    const int Status = QApplication::exec();
    qunsetenv("STUB_SLEEP_MS");
    qunsetenv("STUB_RESULT");
    EXPECT_EQ(Status, 0) << "Graph did not end (99: still waiting)";
    EXPECT_TRUE(Returned) << "the command did not return";
    EXPECT_TRUE(QFile::exists(Folder + "/ruvo-args.txt")) << "the simulator did not start";
    EXPECT_FALSE(QFile::exists(Folder + "/result.dat")) << "the simulator ran on";
    EXPECT_FALSE(QFile::exists(Folder + "/ruvo-done.txt")) << "the simulator ran on";
}
