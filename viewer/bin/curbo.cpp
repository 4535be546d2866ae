/* curbo: the viewer in an SDL window. Its one option is taken before the
 * shared ones, so that any other name starting with a dash stays a file. */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "descriptors.h"
#include "entry.h"
#include "options.h"

static const char help[] =
    "Folosire: curbo [--points N|all] [--] FISIER...\n"
    "Deseneaza intr-o fereastra curbele din 1 pana la 10 fisiere de date (cel mult\n"
    "5 grafice) si le citeste valorile, numai cu tastatura.\n"
    "\n"
    "  --points N   citeste cel mult N puncte din fiecare fisier (fara optiune:\n"
    "               400); all le citeste pe toate, cat incap in memorie\n"
    "  --help       arata acest ajutor si iese\n"
    "  --version    arata versiunea si iese\n"
    "  --           incheie optiunile: un nume care urmeaza e fisier, chiar daca\n"
    "               incepe cu -\n"
    "\n"
    "Tastele si formatul fisierelor: man curbo\n";

int main(int argc, char **argv)
{
    open_standard_streams();
    while (argc > 1 && strcmp(argv[1], "--points") == 0) {
        if (argc == 2 || points_option(argv[2]) != 0) {
            printf("curbo - --points vrea un numar de puncte (1 sau mai mult) sau all\n");
            exit(1);
        }
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    take_options(argc, argv, "curbo", help);
    return curbo_main(argc, argv);
}
