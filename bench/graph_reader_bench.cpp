// Speed of the results reader: a file of 800 points, a file padded with a
// million empty lines, and a file of a million points; and the whole "Desen
// Grafice" command on 800 points, reading, scaling and drawing on the
// offscreen canvas. Results of real size: graph_load.
#include "Main.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "forms/OpenDialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

static std::string PointLines(int N)
{
    std::string Out;
    for (int I = 0; I < N; ++I)
        Out += std::to_string(I * 0.125) + "," + std::to_string(-I * 1e-3) + "\r\n";
    return Out;
}

static void WriteText(const char *Name, const std::string &Text)
{
    std::FILE *F = std::fopen(Name, "wb");
    std::fwrite(Text.data(), 1, Text.size(), F);
    std::fclose(F);
}

static void Read(benchmark::State &State, const char *Name, int WantResult)
{
    for (auto _ : State)
        if (Curve.ReadPoints(Name) != WantResult)
            State.SkipWithError("unexpected result");
    std::FILE *F = std::fopen(Name, "rb");
    std::fseek(F, 0, SEEK_END);
    State.SetBytesProcessed(State.iterations() * std::ftell(F));
    std::fclose(F);
}

static void BM_Read800Points(benchmark::State &State)
{
    Read(State, "points.dat", 0);
}
BENCHMARK(BM_Read800Points);

static void BM_ReadMillionEmptyLines(benchmark::State &State)
{
    Read(State, "padded.dat", 0);
}
BENCHMARK(BM_ReadMillionEmptyLines)->Unit(benchmark::kMillisecond);

static void BM_ReadMillionPoints(benchmark::State &State)
{
    Read(State, "million.dat", 0);
}
BENCHMARK(BM_ReadMillionPoints)->Unit(benchmark::kMillisecond);

static void BM_LoadAndDraw800Points(benchmark::State &State)
{
    TForm1 Form(nullptr);
    Form.setGeometry(0, 0, 1280, 1024);
    Form.show();
    QApplication::processEvents(); // lays the plot out
    const QString Name = QDir::current().absoluteFilePath(QStringLiteral("points.dat"));
    SetOpenDialogHook([&Name](TOpenDialog &Dialog) {
        Dialog.FileName = Name;
        return true;
    });
    for (auto _ : State)
        Form.Button3Click(nullptr);
    SetOpenDialogHook(nullptr);
    if (Curve.Count != 800 || Form.PaintBox1->Width() < 600)
        State.SkipWithError("the curve was not loaded into a laid-out plot");
}
BENCHMARK(BM_LoadAndDraw800Points)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication App(argc, argv);
    SetMessageBoxHook([](QMessageBox &) {}); // rejections show no box here
    QTemporaryDir Scratch;
    QDir::setCurrent(Scratch.path());
    WriteText("points.dat", PointLines(800));
    WriteText("padded.dat", std::string(1000000, '\n') + PointLines(800));
    WriteText("million.dat", PointLines(1000000));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
