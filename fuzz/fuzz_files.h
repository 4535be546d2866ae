/* Helpers every fuzz target shares: a failed check that libFuzzer records
 * as a crash, and a scratch folder for the files the targets read. */
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "scratch.h"

/* A check that does not hold: the input is kept as a crash. */
[[noreturn]] __attribute__((format(printf, 1, 2))) inline void fuzz_fail(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
    abort();
}

/* One scratch folder per process, removed at exit. */
inline std::string scratch_path;

inline void scratch_remove(void)
{
    std::filesystem::remove_all(scratch_path);
}

inline const std::string &scratch_dir(void)
{
    if (scratch_path.empty()) {
        scratch_path = scratch_folder("velmora_fuzz");
        atexit(scratch_remove);
    }
    return scratch_path;
}

/* Writes bytes to the scratch file name and returns its path. */
inline std::string scratch_file(const std::string &name, const uint8_t *data, size_t size)
{
    std::string path = scratch_dir() + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        fuzz_fail("cannot write %s", path.c_str());
    return path;
}
