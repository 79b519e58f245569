#pragma once
// The CPU time a /proc stat file counts (user and system), for benches that measure another
// process or one thread of their own.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

// User and system time in seconds from `statFile` (/proc/PID/stat or /proc/PID/task/TID/stat);
// 0 when it cannot be read.
inline double StatCpuSeconds(const std::string& statFile) {
    std::FILE* file = std::fopen(statFile.c_str(), "r");
    if (!file) return 0.0;
    char line[1024];
    const size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[got] = 0;
    // Fields 14 and 15 (utime, stime) follow the command name, which ends at the last ')'.
    const char* at = std::strrchr(line, ')');
    unsigned long user = 0, system = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0.0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The same for process `pid`; 0 when it is unknown.
inline double ProcessStatCpuSeconds(long pid) {
    return pid > 0 ? StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat") : 0.0;
}

}  // namespace bench
