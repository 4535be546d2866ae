// Process start on posix_spawn, which reports a failed exec as its result.
#include "Spawn.h"

#include "FileAccess.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int SpawnWait(const char *Path, char *const Argv[])
{
    if (Path[0] != '/')
        if (int Error = EnterCurrentDir())
            return Error;
    pid_t Child;
    int Error = posix_spawn(&Child, Path, nullptr, nullptr, Argv, environ);
    if (Error != 0)
        return Error;
    int Status;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
