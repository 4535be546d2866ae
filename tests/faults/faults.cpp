// Helpers of the fault tests.
#include "faults.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void sparse_file(const std::string &path, const std::string &head, uint64_t size)
{
    write_file(path, head);
    if (truncate(path.c_str(), (off_t)size) != 0)
        throw std::runtime_error("cannot extend " + path + ": " + strerror(errno));
}

StreamedFile::StreamedFile(const std::string &path, uint64_t total, Filler fill)
    : Path(path), Total(total), Fill(std::move(fill))
{
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + path + ": " + strerror(errno));
    // a reader that is gone must end the writer with EPIPE, not the process
    signal(SIGPIPE, SIG_IGN);
    Writer = std::thread(&StreamedFile::feed, this);
}

StreamedFile::~StreamedFile()
{
    finish();
}

void StreamedFile::finish()
{
    Stop = true;
    if (Writer.joinable())
        Writer.join();
}

uint64_t StreamedFile::written()
{
    finish();
    return Written;
}

void StreamedFile::feed()
{
    // A non-blocking open fails until a reader has the pipe open; a reader
    // that never comes must not keep the writer waiting for ever.
    int fd = -1;
    while (!Stop && (fd = open(Path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO)
        usleep(1000);
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<char> buf(1 << 16);
    while (Written < Total) {
        size_t n = (size_t)std::min<uint64_t>(buf.size(), Total - Written);
        Fill(buf.data(), n);
        ssize_t put = write(fd, buf.data(), n);
        if (put <= 0)
            break; // EPIPE: the reader has closed its end
        Written += (uint64_t)put;
    }
    close(fd);
}

UnfedPipe::UnfedPipe(const std::string &path) : Path(path)
{
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + path + ": " + strerror(errno));
    Guard = std::thread(&UnfedPipe::guard, this);
}

UnfedPipe::~UnfedPipe()
{
    was_needed();
}

bool UnfedPipe::was_needed()
{
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stop = true;
    }
    Stopped.notify_all();
    if (Guard.joinable())
        Guard.join();
    return Needed;
}

void UnfedPipe::guard()
{
    std::unique_lock<std::mutex> hold(Lock);
    if (Stopped.wait_for(hold, std::chrono::seconds(10), [this] { return Stop; }))
        return;
    Needed = true;
    // a reader waits in open for a writer, a writer for a reader: both ends
    // at once free either, and closing them gives a reader its end of file
    while (!Stop) {
        int fd = open(Path.c_str(), O_RDWR | O_NONBLOCK);
        Stopped.wait_for(hold, std::chrono::milliseconds(50));
        if (fd >= 0)
            close(fd);
    }
}

Filler digits()
{
    auto next = std::make_shared<int>(0);
    return [next](char *buf, size_t size) {
        for (size_t i = 0; i < size; i++, *next = (*next + 1) % 10)
            buf[i] = (char)('0' + *next);
    };
}

Filler random_bytes(uint32_t seed)
{
    auto state = std::make_shared<uint32_t>(seed);
    return [state](char *buf, size_t size) {
        for (size_t i = 0; i < size; i++) {
            *state = *state * 1664525u + 1013904223u;
            buf[i] = (char)(*state >> 24);
        }
    };
}

uint64_t bytes_read_so_far()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    throw std::runtime_error("no rchar in /proc/self/io");
}

std::vector<std::string> names_in(const ScratchDir &dir)
{
    std::vector<std::string> all;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<std::string> names_starting(const ScratchDir &dir, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &name : names_in(dir))
        if (name.starts_with(prefix))
            found.push_back(name);
    return found;
}

bool start_stopped_at_rename(const std::vector<std::string> &argv, const std::string &cwd,
                             Started *started)
{
    // the preloaded library comes before the sanitizer's runtime, which would refuse to start
    const char *asan = getenv("ASAN_OPTIONS");
    *started =
        start(argv, cwd,
              {"LD_PRELOAD=" STOP_AT_RENAME,
               std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    for (int waited = 0; waited < 10000; waited += 5) {
        siginfo_t state = {};
        if (waitid(P_PID, started->pid, &state, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) == 0 &&
            state.si_pid == started->pid)
            return state.si_code == CLD_STOPPED;
        usleep(5000);
    }
    return false;
}

const WriteCut write_cuts[2] = {
    {"the disk fills up", false},
    {"the program is killed", true},
};

RunResult run_cut(const WriteCut &cut, uint64_t limit, const std::vector<std::string> &argv,
                  const std::string &cwd)
{
    std::vector<std::string> limited{"/usr/bin/prlimit", "--fsize=" + std::to_string(limit)};
    limited.insert(limited.end(), argv.begin(), argv.end());
    signal(SIGXFSZ, cut.killed ? SIG_DFL : SIG_IGN); // inherited by prlimit and the program
    RunResult r = run(limited, cwd);
    signal(SIGXFSZ, SIG_DFL);
    return r;
}
