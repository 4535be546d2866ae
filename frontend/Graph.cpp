// Graph: start-up of the desktop program. The command line holds nothing
// but the options every program answers.
#include "Fisier.h"
#include "Main.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/Controls.h"
#include "forms/Display.h"

// The icon of the application and its windows: a red curve in a black frame.
static void DrawProgramIcon(TCanvas &Canvas)
{
    Canvas.SetSize(32, 32);
    Canvas.Rectangle(2, 2, 30, 30);
    Canvas.Pen.Color = clRed;
    const int Curve[][2] = {{4, 26}, {10, 8}, {16, 20}, {22, 6}, {28, 14}};
    Canvas.MoveTo(Curve[0][0], Curve[0][1]);
    for (const auto &P : Curve)
        Canvas.LineTo(P[0], P[1]);
}

static const char Help[] =
    "Folosire: Graph\n"
    "Fereastra care porneste simulatorul ./Ruvo.exe din folderul curent pe un\n"
    "fisier de intrare si deseneaza unul din fisierele lui de rezultate. Alte\n"
    "argumente nu primeste (iese cu starea 2).\n"
    "\n"
    "  --help     arata acest ajutor si iese\n"
    "  --version  arata versiunea si iese\n"
    "\n"
    "Un folder cu exemplele si simulatorul, cu Graph pornit in el: velmora-examples\n";

int main(int argc, char *argv[])
{
    OpenStandardStreams();
    TakeCommandLineOptions(argc, argv, "Graph", Help);
    if (!CheckDisplay())
        return 1;
    TApplication App(argc, argv);
    try {
        Application->Title = "Velmora";
        // X names the windows by the program (Graph, the entry's StartupWMClass)
        Application->SetDesktopEntry("velmora-graph");
        TCanvas Icon;
        DrawProgramIcon(Icon);
        Application->SetIcon(Icon);
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const std::exception &E) {
        Application->ShowException(E);
    }
    return 0;
}
