// Helpers of the fault tests: a scratch folder (scratch.h), and data files of a gigabyte
// streamed through a named pipe (the reader's stop is seen as bytes never
// written). Programs are run with run() of program_run.h.
#pragma once

#include "program_run.h"
#include "scratch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr uint64_t GiB = uint64_t(1) << 30;

// Writes bytes to a file; returns its path. slurp() of program_run.h reads one.
std::string write_file(const std::string &path, const std::string &bytes);
// The names in the folder, hidden ones included, sorted.
std::vector<std::string> names_in(const ScratchDir &dir);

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

// A named pipe at path that nobody feeds. A program that waits on it (an
// open or a read that never returns) is set free after ten seconds, when
// the guard starts opening both ends and closing them again, so that a test
// of it fails rather than hangs.
class UnfedPipe
{
  public:
    explicit UnfedPipe(const std::string &path);
    ~UnfedPipe();
    // Stops the guard; true when it had to set a waiting program free.
    bool was_needed();

  private:
    void guard();
    std::string Path;
    std::mutex Lock;
    std::condition_variable Stopped;
    bool Stop = false;
    bool Needed = false;
    std::thread Guard;
};

// Fillers: the digits 0 to 9 over and over; and bytes of a fixed
// pseudo-random sequence.
Filler digits();
Filler random_bytes(uint32_t seed);

// Bytes this process has taken in with read calls so far (all threads).
uint64_t bytes_read_so_far();

// Starts argv in cwd with its first rename() or renameat2() stopping the
// program (SIGSTOP, from a preloaded library), and waits until it stands
// still there, the file not yet put in place: true then (send SIGCONT after
// what is to come).
// False when it ended without a rename, or none came in ten seconds.
bool start_stopped_at_rename(const std::vector<std::string> &argv, const std::string &cwd,
                             Started *started);
// The names in dir that start with prefix.
std::vector<std::string> names_starting(const ScratchDir &dir, const std::string &prefix);

// A limit on the size of the files a program writes stands in for a disk
// that fills up (the write fails with EFBIG) or for a program killed while
// it writes (by SIGXFSZ).
struct WriteCut {
    const char *what;
    bool killed;
};
extern const WriteCut write_cuts[2];
// Runs the program as run does, with files limited to limit bytes.
RunResult run_cut(const WriteCut &cut, uint64_t limit, const std::vector<std::string> &argv,
                  const std::string &cwd);
