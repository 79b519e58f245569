#pragma once
// One run of a program that a benchmark measures itself against (sox, multimon-ng): started
// with an argument vector (no shell), its standard output into a file, waited for; its CPU
// seconds (user and system, its own and those of the children it waited for) and real seconds.
// And the CPU seconds of the benchmark's own thread, to set beside them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct AnchorRun {
    bool ok = false;  // started and ended with status 0
    double cpuSeconds = 0.0;
    double realSeconds = 0.0;
};

inline AnchorRun RunAnchor(const std::vector<std::string>& arguments, const std::string& output = "/dev/null") {
    AnchorRun run;
    if (arguments.empty()) return run;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        if (out >= 0) ::dup2(out, 1);
        if (null >= 0) ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace bench
