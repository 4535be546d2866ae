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
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

ScratchDir::ScratchDir()
{
    char tmpl[] = "/tmp/velmora_faults.XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a scratch folder");
    Path = tmpl;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Path, ec);
}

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

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult run(const std::vector<std::string> &argv, const std::string &cwd)
{
    return finish(start(argv, cwd));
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

Started start(const std::vector<std::string> &argv, const std::string &cwd)
{
    char tmpl[] = "/tmp/velmora_run.XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot make a folder for the output");
    const std::string out = std::string(tmpl) + "/out", err = std::string(tmpl) + "/err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error(argv[0] + ": " + strerror(failed));
    return {pid, tmpl};
}

RunResult finish(const Started &child)
{
    const std::string out = child.output_dir + "/out", err = child.output_dir + "/err";
    RunResult r;
    int status;
    struct rusage usage;
    while (wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    r.peak_kib = usage.ru_maxrss;
    r.out = slurp(out);
    r.err = slurp(err);
    std::filesystem::remove_all(child.output_dir);
    return r;
}
