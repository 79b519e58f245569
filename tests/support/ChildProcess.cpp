/*
 * Starts a program with posix_spawn and follows it by pid until it has been reaped. A pid of 0
 * means there is no child left to wait for: Running and Wait both clear it once waitpid has
 * collected the child, and m_Status keeps the result from then on. Stop polls through Running, so
 * a child that has already ended is collected there and gets no signal.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited entry that is about to change is dropped here, so the child never sees two
        // values for one name. A change to "" is not appended below either, which unsets the
        // variable.
        if (changes.count(name) == 0) result.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) result.push_back(name + "=" + value);
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const std::string& standardOutput,
                           const std::string& standardError) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, so that vector must stay untouched until
    // posix_spawn has returned; `envp` depends on `env` in the same way.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!standardOutput.empty())
        posix_spawn_file_actions_addopen(&actions, 1, standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // One file for both shares one descriptor: opened twice, the child's buffered stdout written
    // at its exit would overwrite from offset 0 what stderr wrote first (the error that says why).
    if (!standardError.empty() && standardError == standardOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!standardError.empty())
        posix_spawn_file_actions_addopen(&actions, 2, standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // argv[0] is taken as a path, since posix_spawn does not search PATH. On failure m_Pid stays
    // 0.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) m_Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running() {
    if (m_Pid == 0) return false;
    int status = 0;
    const pid_t r = waitpid(m_Pid, &status, WNOHANG);
    if (r == 0) return true;
    // An exit with code 3 gives 3; an end by a signal gives -1.
    if (r == m_Pid) m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_Pid = 0;
    return false;
}

int ChildProcess::Wait() {
    if (m_Pid == 0) return m_Status;
    int status = 0;
    // A signal handled by the test can interrupt the wait with EINTR, which says nothing about the
    // child, so the wait is repeated.
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {}
    m_Pid = 0;
    m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_Status;
}

void ChildProcess::Stop(int graceSeconds) {
    if (!Running()) return;
    ::kill(m_Pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
    // Running reaps the child as soon as it ends and sets m_Pid to 0, so the loop stops early and
    // the kill below is skipped.
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running()) {
        std::fprintf(stderr, "ChildProcess: %d did not end %d s after SIGTERM; it is killed\n", int(m_Pid),
                     graceSeconds);
        ::kill(m_Pid, SIGKILL);
        Wait();
    }
}

int RunProgramWithEnvironment(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment, const std::string& standardOutput,
                              const std::string& standardError) {
    ChildProcess child(arguments, environment, standardOutput, standardError);
    if (child.Pid() == 0) return -1;
    return child.Wait();
}

}  // namespace testing_support
