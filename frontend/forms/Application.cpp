// Application object and the guarded call of every event handler.
#include "Application.h"

#include "Form.h"
#include "MessageBox.h"
#include "options.h"

TApplication *Application = nullptr;

TApplication::TApplication(int &argc, char **argv) : QtApplication(argc, argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    while (!Forms.empty())
        Forms.pop_back(); // the main form goes last
    Application = nullptr;
}

void TApplication::Run()
{
    if (!Forms.empty())
        if (auto *MainForm = dynamic_cast<TForm *>(Forms.front().get())) {
            MainForm->Show();
            MainForm->BringToFront(); // also where no window manager activates it
        }
    QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception &E)
{
    ShowMessageBox(nullptr, Title, QString::fromLocal8Bit(E.what()));
}

void TakeCommandLineOptions(int argc, char **argv, const char *Program, const char *Help)
{
    scan_options(argc, argv, Program, Help, nullptr);
}

void CallHandler(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &E) {
        if (Application)
            Application->ShowException(E);
    } catch (...) {
        if (Application)
            Application->ShowException(std::runtime_error("Exceptie necunoscuta."));
    }
}
