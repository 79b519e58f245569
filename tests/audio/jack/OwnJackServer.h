#pragma once
// A JACK dummy server of a test's own (48 kHz, periods of 256 frames, `extra` further server
// options such as "-S"), for the tests that end their server under a running client. It is
// made the server the program's clients reach once it answers; Failure() tells why it did not.
#include <string>
#include <vector>

#include "audio/jack/JackTestSupport.h"
#include "support/ChildProcess.h"
#include "support/TestTempDir.h"

namespace jack_test {

class OwnJackServer {
public:
    explicit OwnJackServer(const std::string& name, const std::vector<std::string>& extra = {})
        : m_Log(m_Dir.File("jackd.log")), m_Jackd(Arguments(name, extra), {}, m_Log, m_Log) {
        m_Failure = m_Jackd.Pid() == 0 ? "jackd could not be started" : UseServerOnceUp(name, m_Jackd.Pid(), m_Log);
    }
    // Empty when the server is up.
    const std::string& Failure() const { return m_Failure; }
    void Stop() { m_Jackd.Stop(); }

private:
    static std::vector<std::string> Arguments(const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> argv{"/usr/bin/jackd"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"-n", name, "-d", "dummy", "-r", "48000", "-p", "256"});
        return argv;
    }

    testing_support::TestTempDir m_Dir;
    std::string m_Log;
    testing_support::ChildProcess m_Jackd;
    std::string m_Failure;
};

}  // namespace jack_test
