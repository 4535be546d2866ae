// The standard descriptors a program is started without: each closed one
// ends up on /dev/null with the right access, the open ones stay the files
// they were, and the next file opened gets a number of its own. Each case runs
// in a child, whose descriptors it may close.
#include "descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// what is wrong with descriptors 0 to 2 after the call, "" if nothing
std::string after_call(const std::vector<int> &closed)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    const int kept = fcntl(report[1], F_DUPFD, 10); // out of the way of 0 to 2
    close(report[1]);
    struct stat null_st;
    stat("/dev/null", &null_st);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        struct stat before[3];
        for (int fd = 0; fd <= 2; fd++)
            if (fstat(fd, &before[fd]) != 0)
                _exit(3);
        for (int fd : closed)
            close(fd);
        open_standard_streams();
        std::string wrong;
        for (int fd = 0; fd <= 2; fd++) {
            struct stat st;
            const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            const int flags = fcntl(fd, F_GETFL);
            if (flags < 0 || fstat(fd, &st) != 0) {
                wrong += std::to_string(fd) + " closed; ";
                continue;
            }
            const bool null = S_ISCHR(st.st_mode) && st.st_rdev == null_st.st_rdev;
            if (was_closed && !null)
                wrong += std::to_string(fd) + " not /dev/null; ";
            if (!was_closed && (st.st_ino != before[fd].st_ino || st.st_dev != before[fd].st_dev))
                wrong += std::to_string(fd) + " not kept; ";
            if (was_closed && (flags & O_ACCMODE) != (fd == 0 ? O_RDONLY : O_WRONLY))
                wrong += std::to_string(fd) + " opened for the wrong way; ";
        }
        const int next = open("/dev/null", O_RDONLY);
        if (next <= 2)
            wrong += "the next open took " + std::to_string(next) + "; ";
        if (write(kept, wrong.data(), wrong.size()) != (ssize_t)wrong.size())
            _exit(2);
        _exit(0);
    }
    close(kept);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
        said.append(buf, (size_t)n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += "the child did not end well";
    return said;
}

TEST(OpenStandardStreams, PutsTheClosedOnesOnDevNullAndKeepsTheOthers)
{
    const std::vector<int> cases[] = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int> &closed : cases) {
        std::string what = "closed:";
        for (int fd : closed)
            what += " " + std::to_string(fd);
        EXPECT_EQ(after_call(closed), "") << what;
    }
}

} // namespace
