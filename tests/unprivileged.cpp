// Privileges given up in a child process, by the system calls or by setpriv.
#include "unprivileged.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

bool running_as_root()
{
    return geteuid() == 0;
}

// Writes all of text to fd; false when it cannot.
static bool write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

std::string in_unprivileged_child(const std::function<std::string()> &work)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork: ") + strerror(errno));
    if (child == 0) {
        close(channel[0]);
        // groups first: without root, they can no longer be given up
        if (running_as_root() && (setgroups(0, nullptr) != 0 ||
                                  setresgid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0 ||
                                  setresuid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0)) {
            write_all(channel[1], std::string("cannot give up root: ") + strerror(errno));
            _exit(2);
        }
        try {
            _exit(write_all(channel[1], work()) ? 0 : 1);
        } catch (const std::exception &e) {
            write_all(channel[1], e.what());
            _exit(1);
        }
    }
    close(channel[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(channel[0], buf, sizeof buf)) != 0) {
        if (n > 0)
            text.append(buf, (size_t)n);
        else if (errno != EINTR)
            break;
    }
    close(channel[0]);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the unprivileged child failed: " + text);
    return text;
}

std::vector<std::string> as_unprivileged(const std::vector<std::string> &argv)
{
    if (!running_as_root())
        return argv;
    const std::string id = std::to_string(UnprivilegedId);
    std::vector<std::string> line{"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                  "--clear-groups", "--"};
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

std::string reachable_copy(const std::string &program, const std::string &folder)
{
    namespace fs = std::filesystem;
    fs::path copy = fs::path(folder) / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}
