// Runs a program with its standard streams caught in files of a folder of
// its own, so that runs side by side never share them.
#include "program_run.h"
#include "scratch.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Started start(const std::vector<std::string> &argv, const std::string &cwd,
              const std::vector<std::string> &env)
{
    const std::string folder = scratch_folder("velmora_run");
    const std::string out = folder + "/out", err = folder + "/err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char *> vars;
    for (char **v = environ; *v != nullptr; v++) {
        const std::string_view var = *v;
        bool replaced = false;
        for (const std::string &e : env)
            replaced = replaced || var.substr(0, var.find('=') + 1) == e.substr(0, e.find('=') + 1);
        if (!replaced)
            vars.push_back(*v);
    }
    for (const std::string &e : env)
        vars.push_back(const_cast<char *>(e.c_str()));
    vars.push_back(nullptr);

    pid_t pid;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::filesystem::remove_all(folder);
        throw std::runtime_error(argv[0] + ": " + strerror(failed));
    }
    return {pid, folder};
}

RunResult finish(const Started &child)
{
    int status;
    struct rusage usage;
    while (wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    RunResult r;
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.peak_kib = usage.ru_maxrss;
    r.out = slurp(child.output_dir + "/out");
    r.err = slurp(child.output_dir + "/err");
    std::filesystem::remove_all(child.output_dir);
    return r;
}

RunResult run(const std::vector<std::string> &argv, const std::string &cwd)
{
    return finish(start(argv, cwd));
}

std::string describe(const RunResult &r)
{
    return (r.exited ? "exit status " + std::to_string(r.status)
                     : "signal " + std::to_string(-r.status)) +
           "\nstdout: " + r.out + "\nstderr: " + r.err;
}
