/*
 * Starts external programs with fork and execvp and collects their exit status or output. Spawn is
 * the common start; Run and Output block until the child ends, while ChildProcess lets it run
 * alongside and polls it. Each child is reaped with waitpid by whoever started it, and StatusOf
 * turns the raw result into one number.
 */
#include "tests/support/Process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orvinta::test {

namespace {

// A negative stdoutFd leaves the child writing to the parent's standard output.
pid_t Spawn(const std::vector<std::string>& command, int stdoutFd)
{
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails, so a missing program shows up as status 127. _exit
        // avoids running the exit handlers and flushing the buffers copied from the parent.
        _exit(127);
    }
    return pid;
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int StatusOf(int raw)
{
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return 128 + WTERMSIG(raw);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command) : pid_(Spawn(command, -1)) {}

ChildProcess::~ChildProcess()
{
    // Running also reaps a child that has ended, so the kill cannot hit a pid that is no longer
    // ours.
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Running()
{
    if (status_) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = StatusOf(raw);
    return !status_;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // Running fills status_ as it polls; after a timeout it stays empty and the process goes on
    // running.
    WaitUntil([this] { return !Running(); }, timeout);
    return status_;
}

int Run(const std::vector<std::string>& command)
{
    int raw = 0;
    const pid_t pid = Spawn(command, -1);
    if (waitpid(pid, &raw, 0) != pid) return -1;
    return StatusOf(raw);
}

std::string Output(const std::vector<std::string>& command)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = Spawn(command, fds[1]);
    // While the parent held this end open, read would never report end of file.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    // Waiting comes after reading, since a child with much output would block on a full pipe and
    // never end.
    waitpid(pid, nullptr, 0);
    return output;
}

std::string ProgramPath()
{
    const char* path = std::getenv("ORVINTA_PROGRAM");
    return path != nullptr ? path : "orvinta";
}

}  // namespace orvinta::test
