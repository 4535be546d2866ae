/* curbo's reader alone: reads every point of FILE into a graph as curbo
 * does with --points all, and prints the count; no screen is started.
 *     read_points FILE */
#include <cstdint>
#include <cstdio>

#include "records.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: read_points FILE\n");
        return 2;
    }
    init_data();
    points_limit = INT32_MAX;
    if (fileR(0, argv[1]) != 0)
        return 1;
    printf("%d points\n", graphs[0].points_nb);
    return 0;
}
