// Graph on a result of real size (10 000 000 points unless told): from the
// chosen file to its drawn curve ("Desen Grafice" with the dialog answered),
// against the floor of a bare single-threaded std::from_chars pass over the
// same file, in rounds that take the two by turns; then a repaint, resizes,
// a click and a key step of the cross-hair, the peak memory a point of the
// load costs, measured in a fresh process of this program, and the
// following of the file as 100 000 points at a time are added to it.
//
//   graph_load [POINTS] [ROUNDS]
#include "Main.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "forms/OpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point Since)
{
    return std::chrono::duration<double>(Clock::now() - Since).count();
}

static double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// Points From to From + Points - 1 of a damped oscillation as the simulator
// writes one, nine digits a value; From 0 starts the file, any other adds
// to it.
static void WriteResult(const char *Name, long Points, long From = 0)
{
    std::FILE *F = std::fopen(Name, From == 0 ? "wb" : "ab");
    if (!F) {
        std::perror(Name);
        std::exit(1);
    }
    std::vector<char> Buffer(1 << 20);
    std::setvbuf(F, Buffer.data(), _IOFBF, Buffer.size());
    for (long I = From; I < From + Points; ++I) {
        const double T = I * 1e-4;
        std::fprintf(F, "%.9g,%.9g\n", T, std::exp(-T * 1e-3) * std::sin(T));
    }
    std::fclose(F);
}

// The floor: every number of the file through std::from_chars, one thread,
// nothing else done with them.
static double FromCharsPass(const char *Name, long &Numbers)
{
    int Fd = open(Name, O_RDONLY);
    std::vector<char> Buffer(1 << 20);
    size_t Kept = 0;
    double Sum = 0;
    Numbers = 0;
    for (;;) {
        ssize_t Got = read(Fd, Buffer.data() + Kept, Buffer.size() - Kept);
        if (Got <= 0)
            break;
        const char *P = Buffer.data(), *End = Buffer.data() + Kept + Got;
        const char *LastLine = P;
        for (const char *Q = End; Q > P;)
            if (*--Q == '\n') {
                LastLine = Q + 1;
                break;
            }
        while (P < LastLine) {
            double Value;
            auto [Ptr, Ec] = std::from_chars(P, LastLine, Value);
            if (Ec == std::errc()) {
                Sum += Value;
                ++Numbers;
                P = Ptr;
            } else {
                ++P; // the comma or the line end
            }
        }
        Kept = size_t(End - LastLine);
        std::memmove(Buffer.data(), LastLine, Kept);
    }
    close(Fd);
    return Sum;
}

static void AnswerDialogWith(const QString &Name)
{
    SetOpenDialogHook([Name](TOpenDialog &Dialog) {
        Dialog.FileName = Name;
        return true;
    });
}

// The peak resident memory of this program since its start (a rusage figure
// would carry the parent's over the exec).
static long PeakKiB()
{
    std::FILE *Status = std::fopen("/proc/self/status", "r");
    char Line[256];
    long KiB = -1;
    while (Status && std::fgets(Line, sizeof Line, Status))
        if (std::sscanf(Line, "VmHWM: %ld kB", &KiB) == 1)
            break;
    if (Status)
        std::fclose(Status);
    return KiB;
}

// In the fresh process: the rise of the peak resident memory that the load
// brings, in bytes a point.
static int MeasurePeak(const char *Name)
{
    TForm1 Form(nullptr);
    Form.setGeometry(0, 0, 1280, 1024);
    Form.show();
    QApplication::processEvents();
    const long Before = PeakKiB();
    AnswerDialogWith(QString::fromLocal8Bit(Name));
    Form.Button3Click(nullptr);
    QApplication::processEvents();
    const long After = PeakKiB();
    std::printf("%ld %ld %d\n", Before, After, Curve.Count);
    return 0;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        TApplication App(argc, argv);
        return MeasurePeak(argv[2]);
    }
    const long Points = argc > 1 ? std::atol(argv[1]) : 10000000;
    const int Rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    int One = 1;
    TApplication App(One, argv);
    SetMessageBoxHook([](QMessageBox &Box) {
        std::fprintf(stderr, "box: %s\n", Box.text().toUtf8().constData());
    });
    QTemporaryDir Scratch;
    QDir::setCurrent(Scratch.path());
    const QString Name = QDir::current().absoluteFilePath(QStringLiteral("big.dat"));
    const std::string NameText = Name.toStdString();
    WriteResult(NameText.c_str(), Points);
    long Numbers;
    FromCharsPass(NameText.c_str(), Numbers); // into the page cache
    std::printf("Graph on %ld points (%lld MB), %d rounds, %u threads available\n", Points,
                (long long)QFileInfo(Name).size() / 1000000, Rounds,
                std::thread::hardware_concurrency());

    TForm1 Form(nullptr);
    Form.setGeometry(0, 0, 1280, 1024);
    Form.show();
    QApplication::processEvents();
    AnswerDialogWith(Name);
    std::vector<double> Floor, Load, Ratio;
    for (int R = 0; R < Rounds; ++R) {
        Clock::time_point Start = Clock::now();
        FromCharsPass(NameText.c_str(), Numbers);
        Floor.push_back(Seconds(Start));
        Start = Clock::now();
        Form.Button3Click(nullptr);
        Load.push_back(Seconds(Start));
        Ratio.push_back(Load.back() / Floor.back());
    }
    if (Curve.Count != Points || Numbers != 2 * Points) {
        std::fprintf(stderr, "read %d points and %ld numbers of %ld points\n", Curve.Count, Numbers,
                     Points);
        return 1;
    }

    // A repaint from the kept columns, a step of the cross-hair, and resizes
    // (smaller: the columns kept are cut; larger: traced anew).
    auto Time = [&](const std::function<void()> &Step) {
        std::vector<double> Times;
        for (int R = 0; R < Rounds; ++R) {
            Clock::time_point Start = Clock::now();
            Step();
            Times.push_back(Seconds(Start));
        }
        return Median(Times);
    };
    const double Repaint = Time([&] { Form.PaintBox1->repaint(); });
    const double Pick = Time([&] {
        QTest::mouseClick(Form.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    });
    const double Step = Time([&] {
        uint16_t Key = 'X';
        Form.Button1KeyDown(nullptr, Key, 0);
    });
    int Grow = 0;
    const double Smaller = Time([&] {
        Form.setGeometry(0, 0, 1000 - Grow++, 800);
        Form.PaintBox1->repaint();
    });
    const double Larger = Time([&] {
        Form.setGeometry(0, 0, 1300 + Grow++, 1040);
        Form.PaintBox1->repaint();
    });

    std::printf("\n| step | median |\n| --- | --- |\n");
    std::printf("| from_chars floor, one thread | %.3f s |\n", Median(Floor));
    std::printf("| Desen Grafice: read, scale, draw | %.3f s |\n", Median(Load));
    std::printf("| Desen Grafice / floor (goal at most 1.5) | %.2f |\n", Median(Ratio));
    std::printf("| repaint (the columns kept) | %.2f ms |\n", Repaint * 1e3);
    std::printf("| a click: the cross-hair on the nearest point | %.1f ms |\n", Pick * 1e3);
    std::printf("| X: the cross-hair one point on | %.2f ms |\n", Step * 1e3);
    std::printf("| resize smaller and repaint | %.2f ms |\n", Smaller * 1e3);
    std::printf("| resize larger and repaint (traced anew) | %.2f ms |\n", Larger * 1e3);

    // Peak memory in a fresh process, where nothing was loaded before.
    std::fflush(stdout);
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return 1;
    pid_t Child = fork();
    if (Child == 0) {
        dup2(Pipe[1], 1);
        execl("/proc/self/exe", argv[0], "--peak", NameText.c_str(), (char *)nullptr);
        _exit(127);
    }
    close(Pipe[1]);
    char Said[256] = {};
    ssize_t Got = read(Pipe[0], Said, sizeof Said - 1);
    close(Pipe[0]);
    int Status;
    waitpid(Child, &Status, 0);
    long Before, After;
    int Count;
    if (Got <= 0 || std::sscanf(Said, "%ld %ld %d", &Before, &After, &Count) != 3 ||
        Count != Points) {
        std::fprintf(stderr, "the fresh process measured nothing (status %d): %s\n", Status, Said);
        return 1;
    }
    std::printf("| peak resident memory before the load, after it | %.1f MB, %.1f MB |\n",
                Before / 1024.0, After / 1024.0);
    std::printf("| peak rise a point (goal at most 24 bytes) | %.2f bytes |\n",
                (After - Before) * 1024.0 / Points);

    // The file grows as a run appends to it: from the change told to the
    // new curve drawn (read from where the last read stopped, extremes,
    // the line traced anew, for the x range grows each time).
    constexpr long Added = 100000;
    const TNotifyEvent Follow = Form.FileWatch2->OnChange;
    double Took = 0;
    Form.FileWatch2->OnChange = [&](TObject *Sender) {
        Clock::time_point Start = Clock::now();
        Follow(Sender);
        Took = Seconds(Start);
    };
    std::vector<double> Grown;
    for (int R = 0; R < Rounds; ++R) {
        const long Want = Points + (R + 1) * Added;
        WriteResult(NameText.c_str(), Added, Want - Added);
        if (!QTest::qWaitFor([&] { return Curve.Count == Want; }, 20000)) {
            std::fprintf(stderr, "the plot holds %d points, not %ld\n", Curve.Count, Want);
            return 1;
        }
        Grown.push_back(Took);
    }
    std::printf("| %ld points added, followed and drawn | %.1f ms |\n", Added, Median(Grown) * 1e3);
    return 0;
}
