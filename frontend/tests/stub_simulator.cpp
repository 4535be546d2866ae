// A stand-in simulator for the launch tests: writes its argument list, one
// per line, and its working folder into ruvo-args.txt there, then ends with
// the status named by STUB_EXIT (0 without it).
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::FILE *Out = std::fopen("ruvo-args.txt", "w");
    if (!Out)
        return 2;
    char Folder[4096];
    std::fprintf(Out, "cwd=%s\n", getcwd(Folder, sizeof Folder) ? Folder : "?");
    for (int I = 0; I < argc; ++I)
        std::fprintf(Out, "argv[%d]=%s\n", I, argv[I]);
    std::fclose(Out);
    const char *Status = std::getenv("STUB_EXIT");
    return Status ? std::atoi(Status) : 0;
}
