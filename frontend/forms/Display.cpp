// Display check on xcb, the connection Qt's X11 platform makes as well.
#include "Display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

bool CheckDisplay()
{
    // Another platform (offscreen, a Wayland compositor) is Qt's own business.
    const char *Platform = std::getenv("QT_QPA_PLATFORM");
    if (Platform && *Platform && std::strncmp(Platform, "xcb", 3) != 0)
        return true;
    const char *Wayland = std::getenv("WAYLAND_DISPLAY");
    const char *Display = std::getenv("DISPLAY");
    if ((!Platform || !*Platform) && Wayland && *Wayland && (!Display || !*Display))
        return true;
    if (!Display || !*Display) {
        std::fputs("Graph: nu exista niciun ecran grafic (DISPLAY nu este setat); porniti Graph "
                   "dintr-o sesiune grafica.\n",
                   stderr);
        return false;
    }
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    const bool Connected = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    if (!Connected)
        std::fprintf(stderr,
                     "Graph: ecranul \"%s\" nu poate fi deschis; porniti Graph dintr-o sesiune "
                     "grafica.\n",
                     Display);
    return Connected;
}
