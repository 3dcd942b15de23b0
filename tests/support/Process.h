#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvinta::test {

// A child process started with the current environment; killed if still running at the end.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& command);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the process has ended within the timeout, or nothing.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command to its end; its exit status (-1 when it could not run).
int Run(const std::vector<std::string>& command);
// Runs a command and gives its standard output.
std::string Output(const std::vector<std::string>& command);

// Polls until the condition holds or the timeout passes; the condition's last result.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        struct timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// The path of the built program (ORVINTA_PROGRAM, set by the build).
std::string ProgramPath();

}  // namespace orvinta::test
