#pragma once
// A tree of objects on the session bus served by one handler: every method call on a path at or
// under `root` goes to the handler as a BusCall (its values in the plain types of BusValue) and
// is answered with the handler's BusReply. The handler also gives each path's introspection.
//
// The server has its own connection to the bus (at the address it is given), takes calls from
// this process's Unix user only (others get AccessDenied), and serves on the GUI thread from the
// event loop. While `holding` says the user's input is held back (a long job polls for its
// cancel key), calls wait and are served in their order once it no longer does; inside a nested
// event loop that holds nothing (a message box) they are served at once. It tells the handler's
// owner when a watched client leaves the bus, in turn with the held calls.
#include <functional>
#include <string>

#include "platform/core/BusValue.h"

namespace platform {

class ObjectEndpoint;

class BusObjectServer {
public:
    struct Handlers {
        std::function<BusReply(const BusCall&)> call;
        std::function<std::string(const std::string& path)> introspect;  // "" for no object
        std::function<void(const std::string& client)> clientLeft;
        std::function<bool()> holding;  // may be empty
    };

    BusObjectServer(std::string root, Handlers handlers);
    // Gives up the name and the connection; held calls are refused.
    ~BusObjectServer();
    BusObjectServer(const BusObjectServer&) = delete;
    BusObjectServer& operator=(const BusObjectServer&) = delete;

    // Connects to the bus at `address` and serves the tree; false when that fails.
    bool Connect(const std::string& address);
    // Asks for the well-known name `name`, queued behind another owner (who hands it on when it
    // gives it up). False with the bus's error when the bus refuses.
    bool RequestName(const std::string& name, std::string& error);
    // Gives the name up (the next in the queue gets it); calls on the connection go on.
    void ReleaseName();
    // Whether this connection owns the name now (asks the bus).
    bool OwnsName() const;
    // ClientLeft is told when `client` (a unique name) leaves the bus.
    void WatchClient(const std::string& client);
    std::string UniqueName() const;

private:
    ObjectEndpoint* m_Endpoint;  // deletes itself once no call of it is being served
};

}  // namespace platform
