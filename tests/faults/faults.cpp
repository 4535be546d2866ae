// Helpers of the fault tests.
#include "faults.h"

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
#include <unistd.h>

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
