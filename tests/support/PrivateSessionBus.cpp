/*
 * Starts a dbus-daemon on a socket inside a scratch folder, waits until it accepts connections,
 * and passes method calls to it through dbus-send. The constructor works in a fixed order: the
 * folder, the address and configuration that name it, the daemon, then polling of that same
 * socket. Call relies on the address and folder stored there and reads each reply back from a
 * file.
 */
#include "support/PrivateSessionBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {

bool AcceptsConnections(const std::string& socketPath) {
    sockaddr_un address{};
    // The terminating zero has to fit into the fixed array as well: on Linux, with its 108 bytes,
    // a path of 107 characters passes and one of 108 is refused.
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A missing socket file and a bound socket that does not listen yet both give false here, so
    // the caller can simply ask again.
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return accepted;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(const std::string& folder, const std::map<std::string, std::string>& environment,
                                     bool anyUser)
    : m_Folder(folder) {
    std::filesystem::create_directories(folder);
    const std::string socket = folder + "/bus";
    m_Address = "unix:path=" + socket;
    std::string config = "--session";
    if (anyUser) {
        // The session bus's own rules, and connections from every user.
        const std::string file = folder + "/any-user.conf";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the daemon is started with it.
        std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n  <type>session</type>\n  <listen>"
                            << m_Address
                            << "</listen>\n  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n    <allow user=\"*\"/>\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
        config = "--config-file=" + file;
    }
    m_Daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", config, "--nofork", "--nopidfile", "--address=" + m_Address},
        environment);
    // The socket's file appears at bind(), a moment before the daemon listens on it: the bus is
    // ready only once a connection to it is accepted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A daemon that exits early ends the wait at once. After that or a timeout m_Ready stays false
    // and nothing is thrown, so a test has to ask Running().
    while (m_Daemon->Running() && std::chrono::steady_clock::now() < deadline) {
        if (AcceptsConnections(socket)) {
            m_Ready = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string PrivateSessionBus::Call(const std::string& method, const std::vector<std::string>& arguments) const {
    std::vector<std::string> args = {"/usr/bin/dbus-send",
                                     "--session",
                                     "--print-reply",
                                     "--reply-timeout=60000",
                                     "--dest=org.freedesktop.DBus",
                                     "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus." + method};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // Calls on one bus share this file, so they must not overlap.
    const std::string out = m_Folder + "/reply.txt";
    if (RunProgramWithEnvironment(args, {{"DBUS_SESSION_BUS_ADDRESS", m_Address}}, out) != 0) return "";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
