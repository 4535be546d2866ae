// Scanning of the options in front of the operands, and the two every
// program answers itself: --help and --version.
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool is_own(const char *arg, const char *const *own_options)
{
    for (const char *const *o = own_options; o != nullptr && *o != nullptr; o++)
        if (strcmp(arg, *o) == 0)
            return true;
    return false;
}

// A help text lost on a full disk or a closed pipe is a failure, not a 0.
[[noreturn]] static void answered(const char *program)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: %s\n", program, strerror(errno));
        exit(1);
    }
    exit(0);
}

int scan_options(int argc, char **argv, const char *program, const char *help,
                 const char *const *own_options)
{
    bool want_help = false, want_version = false, bad = false;
    int i = 1;

    // All options are read before any is answered, so that --help wins
    // over a bad option beside it.
    for (; i < argc; i++) {
        const char *arg = argv[i];
        if (strcmp(arg, "--") == 0) {
            i++;
            break;
        }
        if (strcmp(arg, "--help") == 0)
            want_help = true;
        else if (strcmp(arg, "--version") == 0)
            want_version = true;
        else if (is_own(arg, own_options)) {
            if (++i == argc)
                bad = true;
        } else if (own_options != nullptr && arg[0] == '-' && arg[1] != '\0')
            bad = true;
        else
            break;
    }
    if (want_help)
        fputs(help, stdout);
    else if (want_version)
        printf("%s (velmora-tools) %s\n%s\n%s\n", program, VELMORA_VERSION, VELMORA_COPYRIGHT,
               VELMORA_LICENSE);
    if (want_help || want_version)
        answered(program);
    return bad ? -1 : i;
}

void take_options(int &argc, char **&argv, const char *program, const char *help)
{
    int first = scan_options(argc, argv, program, help, nullptr);
    argv[first - 1] = argv[0];
    argc -= first - 1;
    argv += first - 1;
}
