// Application object and the guarded call of every event handler.
#include "Application.h"

#include "MessageBox.h"
#include "descriptors.h"
#include "options.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <system_error>

TApplication *Application = nullptr;

// The forms name the fonts of the form library. Liberation Sans has Arial's
// metrics, and it is of the width class of the 8-point "MS Sans Serif" too,
// for which the layout of the forms is made; fontconfig alone would give
// a much wider font to that name.
static void MapFormFonts()
{
    const QStringList SameMetrics = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), SameMetrics);
    QFont::insertSubstitutions(QStringLiteral("Arial"), SameMetrics);
}

// Qt's font database starts with fontconfig's FcInit, which parses some forty
// configuration files and maps the font caches: milliseconds of processor
// time. Begun before the Qt application is made, it runs while the X
// connection waits for the server, and Qt's own FcInit finds it done.
// Without a thread to be had, Qt's FcInit reads it in its time, as before.
static std::thread StartFontConfigReader()
{
    try {
        return std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        return {};
    }
}

TApplication::TApplication(int &argc, char **argv)
    : FontConfigReader(StartFontConfigReader()), QtApplication(argc, argv)
{
    if (FontConfigReader.joinable())
        FontConfigReader.join();
    Application = this;
    MapFormFonts();
}

TApplication::~TApplication()
{
    while (!Forms.empty())
        Forms.pop_back(); // the main form goes last
    Application = nullptr;
}

void TApplication::SetDesktopEntry(const QString &Name)
{
    QGuiApplication::setDesktopFileName(Name);
}

void TApplication::SetIcon(const TCanvas &Picture)
{
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(Picture.Image())));
}

void TApplication::Run()
{
    if (ShowMainForm)
        ShowMainForm();
    const int Status = QApplication::exec();
    // Qt 6.4's Wayland client can abort in wl_proxy_unref while windows are
    // torn down, its frame-callback thread racing the main one (seen under
    // sway at the end of a session). The windows hold nothing that must
    // outlive them, so a Wayland session ends here, its output flushed.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(Status);
    }
}

void TApplication::Terminate()
{
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception &E)
{
    ShowMessageBox(nullptr, Title, QString::fromLocal8Bit(E.what()));
}

void OpenStandardStreams()
{
    open_standard_streams();
}

void TakeCommandLineOptions(int &argc, char **argv, const char *Program, const char *Help)
{
    if (scan_options(argc, argv, Program, Help, nullptr) < argc) {
        std::fprintf(stderr, "%s: nu primeste alte argumente decat --help si --version\n", Program);
        std::exit(2);
    }
    argc = 1;
}
