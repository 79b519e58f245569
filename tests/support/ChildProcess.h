#pragma once
// A program a test starts and ends itself (a bus daemon, an X server, the analyzer), by argument
// vector, with extra environment variables. The destructor ends it by its pid and reaps it:
// SIGTERM, and SIGKILL only when it has not ended after a generous wait, so that a server that
// cleans up on its way out (a JACK server leaves its registry entry behind when killed) can.
#include <sys/types.h>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
public:
    // `environment`: variables to set ("" values unset them) on top of the test's own.
    // `standardOutput`, `standardError`: files for the child's stdout and stderr, or "" to keep
    // the test's; the same file for both gets them in the order written.
    ChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 const std::string& standardOutput = "", const std::string& standardError = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_Pid; }  // 0 when it could not be started
    bool Running();
    // Waits for the child to end by itself; its exit status, or −1 when it did not exit normally.
    int Wait();
    // SIGTERM, then waits for the end, up to `graceSeconds` on a loaded machine; SIGKILL after.
    void Stop(int graceSeconds = 120);

private:
    pid_t m_Pid = 0;
    int m_Status = -1;
};

// Runs a program to its end with extra environment variables; its exit status or −1.
int RunProgramWithEnvironment(const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment,
                              const std::string& standardOutput = "", const std::string& standardError = "");

}  // namespace testing_support
