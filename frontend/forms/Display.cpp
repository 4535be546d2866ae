// Display check: the platforms in the order Qt tries them, each asked the
// way its plugin will ask (xcb for X, the compositor's socket for Wayland).
#include "Display.h"

#include "messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

static const char Advice[] = "; porniti Graph dintr-o sesiune grafica.";

// Qt's own order: the platforms QT_QPA_PLATFORM names, else Wayland first in
// a Wayland session, then X.
static QStringList PlatformOrder()
{
    const QString Named = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!Named.isEmpty())
        return Named.split(u';', Qt::SkipEmptyParts);
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
}

// The keys of the platform plugins Qt would find, read from their metadata
// without loading them.
static QStringList InstalledPlatforms()
{
    QStringList Folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':');
    for (const QString &Path : QCoreApplication::libraryPaths())
        Folders << Path + QStringLiteral("/platforms");
    QStringList Keys;
    for (const QString &Folder : Folders) {
        if (Folder.isEmpty())
            continue;
        const QDir Dir(Folder);
        for (const QString &File : Dir.entryList(QDir::Files)) {
            const QJsonObject Data = QPluginLoader(Dir.filePath(File)).metaData();
            for (const auto &Key : Data.value(QLatin1String("MetaData"))
                                       .toObject()
                                       .value(QLatin1String("Keys"))
                                       .toArray())
                Keys << Key.toString().toLower();
        }
    }
    return Keys;
}

// Empty when the X server of DISPLAY answers, else why not.
static std::string XProblem()
{
    const QByteArray Display = qgetenv("DISPLAY");
    if (Display.isEmpty())
        return "nu exista niciun ecran grafic (DISPLAY nu este setat)";
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    const bool Connected = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    if (Connected)
        return {};
    return "ecranul \"" + escaped(Display.toStdString()) + "\" nu poate fi deschis";
}

// Empty when a compositor listens where the Wayland client library looks:
// the socket handed over in WAYLAND_SOCKET, else WAYLAND_DISPLAY (wayland-0
// unless set), taken in XDG_RUNTIME_DIR unless it is a full path.
static std::string WaylandProblem()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    QByteArray Name = qgetenv("WAYLAND_DISPLAY");
    if (Name.isEmpty())
        Name = "wayland-0";
    const std::string Shown = "ecranul Wayland \"" + escaped(Name.toStdString()) + "\"";
    QByteArray Path = Name;
    if (!Name.startsWith('/')) {
        const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
        if (Runtime.isEmpty())
            return Shown + " nu poate fi deschis (XDG_RUNTIME_DIR nu este setat)";
        Path = Runtime + '/' + Name;
    }
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    bool Listening = false;
    if (size_t(Path.size()) < sizeof Address.sun_path) {
        std::copy(Path.begin(), Path.end(), Address.sun_path);
        const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Listening = Socket >= 0 &&
                    connect(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0;
        if (Socket >= 0)
            close(Socket);
    }
    return Listening ? std::string() : Shown + " nu poate fi deschis";
}

bool CheckDisplay()
{
    const QStringList Order = PlatformOrder();
    const QStringList Installed = InstalledPlatforms();
    // Said is the reason of the first platform that is installed; a missing
    // plugin is named only when no platform is installed at all.
    std::string Said, Missing;
    for (const QString &Platform : Order) {
        const QString Name = Platform.section(u':', 0, 0).toLower(); // before its arguments
        std::string Problem;
        if (!Installed.contains(Name)) {
            if (Missing.empty())
                Missing = "platforma grafica \"" + escaped(Platform.toStdString()) +
                          "\" nu este instalata";
            continue;
        }
        if (Name == QLatin1String("xcb"))
            Problem = XProblem();
        else if (Name.startsWith(QLatin1String("wayland")))
            Problem = WaylandProblem();
        if (Problem.empty())
            return true; // any other platform that is there is Qt's own business
        if (Said.empty())
            Said = Problem;
    }
    if (Said.empty())
        Said =
            Missing.empty() ? "nu este numita nicio platforma grafica (QT_QPA_PLATFORM)" : Missing;
    std::fprintf(stderr, "Graph: %s%s\n", Said.c_str(), Advice);
    return false;
}
