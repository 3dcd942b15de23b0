#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvinta::test {

// Sets an environment variable (or unsets it, for no value) for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvironmentVariable() { Set(old_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

// Lowers this process's file size limit for the life of the object; a write beyond it then
// fails with EFBIG instead of raising SIGXFSZ, as in the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit low = old_;
        low.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    void (*oldHandler_)(int);
    rlimit old_{};
    bool active_ = false;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::size_t EntriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Starts work in a child process, which ends with status 0 when work returns, 1 when it throws.
inline pid_t StartChild(const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    return child;
}

// The wait status of a child process once it has ended.
inline int WaitForChild(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs work in a child process as a user whom file modes bind: this user, or, under root, the
// unprivileged user 65534, who is given the folder tree first, as a user owns their files.
// The child's exit status: 0 when work returned, 1 when it threw; nothing when root cannot
// become that user.
inline std::optional<int> ExitOfWorkAsUserBoundByModes(const std::filesystem::path& tree,
                                                      const std::function<void()>& work)
{
    constexpr uid_t kNobody = 65534;
    constexpr int kNoSuchUser = 77;
    const bool root = geteuid() == 0;
    if (root) {
        if (lchown(tree.c_str(), kNobody, kNobody) != 0) return std::nullopt;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
            if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return std::nullopt;
    }
    const pid_t child = StartChild([&] {
        if (root && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                     setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(kNoSuchUser);
        work();
    });
    if (child < 0) return std::nullopt;
    const int status = WaitForChild(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kNoSuchUser) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace orvinta::test
