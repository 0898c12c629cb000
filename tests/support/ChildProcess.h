#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a child process starts: the program `args` names first, the descriptors its standard
// input, output and error are put on (-1 leaves this process's), the folder it starts in
// ("" for this one's) and its environment (this process's when none is given).
struct ProcessStart {
    std::vector<std::string> args;
    int input = -1;
    int output = -1;
    int errors = -1;
    std::string folder{};
    std::optional<std::vector<std::string>> environment{};
};

// The started child's id; -1 when it could not be started.
inline pid_t StartProcess(ProcessStart start) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, start.input, STDIN_FILENO);
    if (start.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, start.output, STDOUT_FILENO);
    if (start.errors >= 0)
        posix_spawn_file_actions_adddup2(&actions, start.errors, STDERR_FILENO);
    if (!start.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.folder.c_str());
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(start.args);
    std::vector<char*> envp;
    if (start.environment)
        envp = pointers(*start.environment);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                    start.environment ? envp.data() : environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A child process a test runs; one still running when it goes is killed and reaped, so
// that a failed test leaves nothing behind.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { End(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(ProcessStart start) {
        pid = StartProcess(std::move(start));
        return pid > 0;
    }
    bool Started() const { return pid > 0; }
    pid_t Id() const { return pid; }
    // Never to a process of another: kill() takes -1 and 0 for whole groups.
    void Signal(int signal) const {
        if (pid > 0)
            kill(pid, signal);
    }
    // Kills and reaps it if it still runs.
    void End() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    // The wait status, once it has ended.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

private:
    pid_t pid = -1;
};
