// Graph: start-up of the desktop program. The command line is not used.
#include "Fisier.h"
#include "Main.h"
#include "forms/Application.h"

int main(int argc, char *argv[])
{
    TApplication App(argc, argv);
    try {
        Application->Title = QStringLiteral("Velmora");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    } catch (const std::exception &E) {
        Application->ShowException(E);
    }
    return 0;
}
