#pragma once

#include "tests/capture/FileTestSupport.h"

#include <linux/filter.h>
#include <linux/seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvinta::test {

// Where the kernel kills a child process in the middle of a write: when a write would take
// some file beyond a size, or at its first call of any of some system calls.
struct KillPoint {
    const char* name;
    std::optional<double> share;  // of the file's size
    std::vector<long> calls;
};

inline void PrintTo(const KillPoint& point, std::ostream* out)
{
    *out << point.name;
}

inline const std::vector<long> kRenameCalls = {
#ifdef SYS_rename
    SYS_rename,
#endif
    SYS_renameat, SYS_renameat2};

inline const std::vector<long> kLinkCalls = {
#ifdef SYS_link
    SYS_link,
#endif
    SYS_linkat};

// Whether the file system of folder holds unnamed files (O_TMPFILE), which leave nothing behind.
inline bool HoldsUnnamedFiles(const std::string& folder)
{
    const int file = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file < 0) return false;
    close(file);
    return true;
}

// Makes the kernel kill this process at its first call of any of calls.
inline bool DieAtCalls(const std::vector<long>& calls)
{
    std::vector<sock_filter> program = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs work in a child process that dies at point, for a file of size bytes; true when the
// child died there rather than ending by itself.
inline bool DiesAt(const KillPoint& point, std::size_t size, const std::function<void()>& work)
{
    const pid_t child = StartChild([&] {
        if (point.share) {
            std::signal(SIGXFSZ, SIG_DFL);
            const auto bytes = static_cast<rlim_t>(*point.share * static_cast<double>(size));
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        }
        if (!point.calls.empty() && !DieAtCalls(point.calls)) _exit(3);
        work();
    });
    if (child < 0) return false;
    const int status = WaitForChild(child);
    return WIFSIGNALED(status) && (WTERMSIG(status) == SIGXFSZ || WTERMSIG(status) == SIGSYS);
}

// The bytes that process has written so far, or nothing once it has ended.
inline std::optional<long long> BytesWrittenBy(pid_t process)
{
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "wchar:") return value;
    }
    return std::nullopt;
}

// Runs work in a child process and kills it with SIGKILL once it has written `bytes` bytes,
// unless it ends first.
inline void KillWithSigkillAfter(long long bytes, const std::function<void()>& work)
{
    const pid_t child = StartChild(work);
    if (child < 0) return;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return;
        const std::optional<long long> written = BytesWrittenBy(child);
        if (written && *written >= bytes) break;
    }
    kill(child, SIGKILL);
    WaitForChild(child);
}

}  // namespace orvinta::test
