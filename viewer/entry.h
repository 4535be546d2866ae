/* curbo: the entry the two programs call with their command line, once the
 * options are taken; the modules it calls are declared in records.h. */
#pragma once

int curbo_main(int argc, char **argv);
