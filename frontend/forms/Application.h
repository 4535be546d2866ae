// The application object: owns the Qt application and the forms, runs the
// message loop, and is the one place that calls event handlers, so that an
// exception escaping a handler ends in the standard exception box and never
// reaches Qt's event loop.
#pragma once

#include "Canvas.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TApplication
{
  public:
    TApplication(int &argc, char **argv);
    ~TApplication();

    QString Title; // caption of the exception box

    // Creates a parentless form; the first one created is the main form,
    // which Run shows.
    template <class T> void CreateForm(T *&Reference)
    {
        Reference = new T(nullptr);
        // Closing the main form alone ends the program.
        if (!Forms.empty())
            Reference->setAttribute(Qt::WA_QuitOnClose, false);
        else
            ShowMainForm = [Form = Reference] {
                Form->Show();
                Form->BringToFront();
                Form->Activate(); // also where no window manager activates it
            };
        Forms.emplace_back(Reference);
    }
    // The desktop entry that launches the program, without ".desktop": the
    // Wayland app id of its windows, by which shells match them to it.
    void SetDesktopEntry(const QString &Name);
    // The icon of the application and its windows, as drawn on Picture.
    void SetIcon(const TCanvas &Picture);
    void Run();
    void Terminate();
    void ShowException(const std::exception &E);

  private:
    // Reads the font configuration on a thread of its own while the Qt
    // application connects to the display; made before QtApplication.
    std::thread FontConfigReader;
    QApplication QtApplication;
    std::vector<std::unique_ptr<QWidget>> Forms;
    std::function<void()> ShowMainForm;
};

extern TApplication *Application;

// The options every program takes (--help, --version and "--"), answered
// before the application object exists, for they need no display. Any
// other argument ends the program with one line and status 2, so that none
// reaches Qt, which would take some as its own and abort on others; argc is
// left at 1, the program name alone.
void TakeCommandLineOptions(int &argc, char **argv, const char *Program, const char *Help);

// Descriptors 0 to 2 that the program was started without are put on
// /dev/null, so that no file or connection it opens takes their place and
// its messages. The first call of the entry.
void OpenStandardStreams();
