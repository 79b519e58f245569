#pragma once
// The analyzer's running instances as peers on the session bus. Each owns a well-known name of
// one prefix followed by its process id ("org.quorvia_kv.Quorvex.Instance.pid4242") and serves
// two methods, Run and Stop, each taking the sender's input device index and answering an
// int32 (0 ignored, 1 carried out). A call from a connection of another Unix user, as the bus
// reports it, is refused with an access error before the handler sees it.
//
// Sending lists the names of the prefix, skips this process's own and calls each name in
// turn, in name order, waiting at most kInstanceCallTimeoutMs for its answer; the answers are
// not used. The wait dispatches no event of this process, so a call another instance makes
// meanwhile is queued and runs after the code that sent has returned to the event loop.
//
// The object has a connection of its own to the session bus, the one DBUS_SESSION_BUS_ADDRESS
// names when Start runs (or the user's bus socket in XDG_RUNTIME_DIR); it never launches a bus.
// GUI thread only: the handler runs there, from the event loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kInstanceNamePrefix = "org.quorvia_kv.Quorvex.Instance.pid";
inline constexpr const char* kInstanceObjectPath = "/org/quorvia_kv/Quorvex/Instance";
inline constexpr const char* kInstanceInterface = "org.quorvia_kv.Quorvex.Instance";
inline constexpr int kInstanceCallTimeoutMs = 1000;

enum class InstanceRequest { Run, Stop };

class PeerEndpoint;

class PeerInstances {
public:
    // Answers a request of another instance: 0 when it was ignored, 1 when carried out.
    using Handler = std::function<int32_t(InstanceRequest request, int32_t deviceIndex)>;

    explicit PeerInstances(Handler handler);
    // Releases the name and closes the connection.
    ~PeerInstances();
    PeerInstances(const PeerInstances&) = delete;
    PeerInstances& operator=(const PeerInstances&) = delete;

    // Connects, owns this process's name and serves the requests. False without a session bus
    // or when the name cannot be owned; the object then sends nothing either.
    bool Start();
    bool IsServing() const;
    // This process's name: the prefix and the process id.
    std::string OwnName() const;
    // The names of the prefix that other connections own, in name order.
    std::vector<std::string> OtherInstances() const;
    // Asks every other instance in turn; each call is given up after kInstanceCallTimeoutMs.
    void SendToOthers(InstanceRequest request, int32_t deviceIndex) const;

private:
    std::unique_ptr<PeerEndpoint> m_Connection;
    Handler m_Handler;
};

// The name of the instance in process `pid`.
std::string InstanceBusName(long pid);

}  // namespace platform
