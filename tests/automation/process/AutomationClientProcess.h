#pragma once
// The test's automation client program (tests/support/automation-client.c) started with its
// steps on a bus of the test's own; the lines it prints are read back as it goes. Ending it by
// its pid is the ChildProcess's (SIGTERM when the object goes, or the test's own signal).
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/TestFiles.h"
#include "support/ChildProcess.h"

class AutomationClientProcess {
public:
    AutomationClientProcess(const std::string& busAddress, const std::vector<std::string>& steps,
                            const std::string& output)
        : m_Output(output) {
        std::vector<std::string> arguments = {QUORVEX_AUTOMATION_CLIENT};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        m_Process = std::make_unique<testing_support::ChildProcess>(
            arguments, std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", busAddress}}, output, output);
    }

    // The first line it printed that starts with `prefix`; "" while it has printed none.
    std::string Line(const std::string& prefix) const {
        std::istringstream lines(ReadAll(m_Output));
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, prefix.size(), prefix) == 0) return line;
        return "";
    }
    std::string Output() const { return ReadAll(m_Output); }
    testing_support::ChildProcess& Process() { return *m_Process; }

private:
    std::string m_Output;
    std::unique_ptr<testing_support::ChildProcess> m_Process;
};
