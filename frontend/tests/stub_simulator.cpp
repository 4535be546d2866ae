// A stand-in simulator for the launch tests: writes its argument list, one
// per line, and its working folder into ruvo-args.txt there, then takes
// STUB_SLEEP_MS milliseconds (none without it), writes the text
// STUB_RESULT_TEXT into the file STUB_RESULT when that is set, then
// ruvo-done.txt, and ends with the status named by STUB_EXIT (0 without it).
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    if (const char *Sleep = std::getenv("STUB_SLEEP_MS")) {
        long Ms = std::atol(Sleep);
        timespec Time{Ms / 1000, (Ms % 1000) * 1000000};
        while (nanosleep(&Time, &Time) != 0) {
        }
    }
    if (const char *Result = std::getenv("STUB_RESULT"))
        if (std::FILE *File = std::fopen(Result, "w")) {
            const char *Text = std::getenv("STUB_RESULT_TEXT");
            std::fputs(Text ? Text : "", File);
            std::fclose(File);
        }
    if (std::FILE *Done = std::fopen("ruvo-done.txt", "w"))
        std::fclose(Done);
    const char *Status = std::getenv("STUB_EXIT");
    return Status ? std::atoi(Status) : 0;
}
