// Helpers of the fault tests: a scratch folder, and data files of a gigabyte
// streamed through a named pipe (the reader's stop is seen as bytes never
// written). Programs are run with run() of program_run.h.
#pragma once

#include "program_run.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

constexpr uint64_t GiB = uint64_t(1) << 30;

// A fresh folder, removed with everything in it.
class ScratchDir
{
  public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const
    {
        return Path;
    }
    std::string file(const std::string &name) const
    {
        return Path + "/" + name;
    }

  private:
    std::string Path;
};

// Writes bytes to a file; returns its path.
std::string write_file(const std::string &path, const std::string &bytes);

// Makes path a file of size bytes: head, then a hole that reads as NUL bytes.
void sparse_file(const std::string &path, const std::string &head, uint64_t size);

// Fills buf with the next bytes of a stream.
using Filler = std::function<void(char *buf, size_t size)>;

// A named pipe at path fed with total bytes from fill by a thread of its
// own, for as long as a reader keeps it open.
class StreamedFile
{
  public:
    StreamedFile(const std::string &path, uint64_t total, Filler fill);
    ~StreamedFile(); // waits for the writer
    // Bytes the reader was given before it closed the pipe; call after the
    // reader has ended.
    uint64_t written();

  private:
    void feed();
    void finish();
    std::string Path;
    uint64_t Total;
    Filler Fill;
    std::atomic<bool> Stop{false};
    std::atomic<uint64_t> Written{0};
    std::thread Writer;
};

// Fillers: the digits 0 to 9 over and over; and bytes of a fixed
// pseudo-random sequence.
Filler digits();
Filler random_bytes(uint32_t seed);

// Bytes this process has taken in with read calls so far (all threads).
uint64_t bytes_read_so_far();
