/* curbo: the viewer in an SDL window. */
#include "descriptors.h"
#include "entry.h"
#include "options.h"

static const char help[] =
    "Folosire: curbo [--] FISIER...\n"
    "Deseneaza intr-o fereastra curbele din 1 pana la 10 fisiere de date (cel mult\n"
    "5 grafice) si le citeste valorile, numai cu tastatura.\n"
    "\n"
    "  --help     arata acest ajutor si iese\n"
    "  --version  arata versiunea si iese\n"
    "  --         incheie optiunile: un nume care urmeaza e fisier, chiar daca\n"
    "             incepe cu -\n"
    "\n"
    "Tastele si formatul fisierelor: man curbo\n";

int main(int argc, char **argv)
{
    open_standard_streams();
    take_options(argc, argv, "curbo", help);
    return curbo_main(argc, argv);
}
