#pragma once
// A JACK dummy server of a test's own (48 kHz, periods of 256 frames, `extra` further server
// options such as "-S"), for the tests that end their server under a running client. It is
// made the server the program's clients reach once it answers; Failure() tells why it did not.
//
// On a loaded machine shared with other test runs a server may end at once (the machine's
// registry of 8 servers full for a moment, its locks taken by another server starting): it is
// started again until it answers or two minutes have gone, and a failure says how many starts
// were tried over how long, with the last one's log.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/jack/JackTestSupport.h"
#include "support/ChildProcess.h"
#include "support/TestTempDir.h"

namespace jack_test {

class OwnJackServer {
public:
    // `program`: the server to run (jackd unless a test puts a stand-in in its place).
    explicit OwnJackServer(const std::string& name, const std::vector<std::string>& extra = {},
                           const std::string& program = "/usr/bin/jackd")
        : m_Log(m_Dir.File("jackd.log")) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::minutes(2);
        int starts = 0;
        for (;;) {
            ++starts;
            m_Jackd = std::make_unique<testing_support::ChildProcess>(Arguments(program, name, extra),
                                                                      std::map<std::string, std::string>{}, m_Log,
                                                                      m_Log);
            m_Failure = m_Jackd->Pid() == 0 ? "jackd could not be started"
                                            : UseServerOnceUp(name, m_Jackd->Pid(), m_Log, deadline);
            if (m_Failure.empty() || std::chrono::steady_clock::now() >= deadline) break;
            // It ended before it answered: once it is reaped, again after a moment.
            m_Jackd.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (!m_Failure.empty()) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
            m_Failure = "after " + std::to_string(starts) + " starts over " + std::to_string(seconds) + " s, " +
                        m_Failure;
        }
    }
    // Empty when the server is up.
    const std::string& Failure() const { return m_Failure; }
    void Stop() { m_Jackd->Stop(); }

private:
    static std::vector<std::string> Arguments(const std::string& program, const std::string& name,
                                              const std::vector<std::string>& extra) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"-n", name, "-d", "dummy", "-r", "48000", "-p", "256"});
        return argv;
    }

    testing_support::TestTempDir m_Dir;
    std::string m_Log;
    std::unique_ptr<testing_support::ChildProcess> m_Jackd;
    std::string m_Failure;
};

}  // namespace jack_test
