/*
 * Forks, runs the body in the child and polls from the parent every 5 ms until the child ends,
 * outgrows its memory limit or passes the deadline. The result starts as Crashed with status -1
 * and keeps that when the fork fails or a signal the parent did not send ends the child.
 */
#include "support/GuardedChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {
namespace {

// The child's resident bytes, from /proc; 0 when they cannot be read.
std::size_t ResidentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

GuardedChildResult RunGuardedChild(const std::function<int()>& body, int deadlineSeconds,
                                   std::size_t memoryLimitBytes) {
    GuardedChildResult result;
    // Text still buffered at the fork would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return result;
    // _exit keeps the child from running the test program's exit handlers and static destructors.
    if (pid == 0) ::_exit(body());
    // Resident memory is counted from what the child inherited.
    const std::size_t start = ResidentBytes(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status)) {
                result.end = GuardedChildResult::End::Exited;
                result.status = WEXITSTATUS(status);
            }
            return result;
        }
        const std::size_t now = ResidentBytes(pid);
        // The first comparison keeps the unsigned subtraction from wrapping when the child has
        // shrunk below `start` or its size reads as 0.
        const bool tooLarge = now > start && now - start > memoryLimitBytes;
        if (tooLarge || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.end = tooLarge ? GuardedChildResult::End::GrewTooLarge : GuardedChildResult::End::TimedOut;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace testing_support
