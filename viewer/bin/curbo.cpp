/* curbo: the viewer in an SDL window. */
#include "curbo.h"

int main(int argc, char **argv)
{
    return curbo_main(argc, argv);
}
