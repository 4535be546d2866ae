/* curbo: the entry the two programs call with their command line, once the
 * options are taken; the modules it calls are declared in records.h. */
#pragma once

#include <cstdint>

int curbo_main(int argc, char **argv);
int16_t points_option(const char *value); /* --points N or all; -1 if it is neither */
