#pragma once
// The analyzer's command server on the session bus: one service, named after a label as
// "org.quorvia_kv.Quorvex.Dde.<label>", whose topics are the objects under
// /org/quorvia_kv/Quorvex/Dde (the last path element names the topic), each with the interface
// org.quorvia_kv.Quorvex.Dde:
//   Execute(s command), Request(s item) -> s, StartAdvise(s item), StopAdvise(s item),
//   Poke(s item, ay data), Disconnect(); the signals Advise(s item, s text) and Disconnected(),
//   each sent to one linked client only;
// and /org/quorvia_kv/Quorvex/Dde itself with org.quorvia_kv.Quorvex.DdeService:
//   WildConnect(s service, s topic) -> a(ss) ("" = not given).
// Refusals are the errors org.quorvia_kv.Quorvex.Dde.Error.* (UnknownTopic, NotProcessed, Busy,
// NoData, UnknownItem, TooLarge); calls from another Unix user get AccessDenied.
//
// One client connection is one conversation: its first call on a topic opens it, Disconnect or
// the client leaving the bus ends it. The server keeps the conversations and their advise links
// and hands every transaction to its handler, which decides the answer. An advise is built once
// per post, by one request to the handler, and sent to every client linked to the item.
//
// The server has its own connection to the bus (at the address it is given) and serves on the
// GUI thread from the event loop. While `holding` says the user's input is held back (a long job
// polls for its cancel key), calls wait and are served in their order once it no longer does;
// inside a nested event loop that holds nothing (a message box) they are served at once.
// Deleting the server from inside its handler leaves the current transaction answered first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

inline constexpr const char* kTopicServicePrefix = "org.quorvia_kv.Quorvex.Dde.";
inline constexpr const char* kTopicServerPath = "/org/quorvia_kv/Quorvex/Dde";
inline constexpr const char* kTopicInterface = "org.quorvia_kv.Quorvex.Dde";
inline constexpr const char* kTopicServiceInterface = "org.quorvia_kv.Quorvex.DdeService";
inline constexpr const char* kTopicErrorPrefix = "org.quorvia_kv.Quorvex.Dde.Error.";
// The bus protocol's largest message: a reply text must fit within it with its header.
inline constexpr std::size_t kBusMessageLimit = std::size_t(128) << 20;
// Room a reply or advise keeps beside its text for the header and the bus's own fields: a text
// is sent when its length and this (and an advise's item name) stay within kBusMessageLimit.
inline constexpr std::size_t kBusReplyHeaderRoom = 4096;

// The bus name of a service label: the label in lower case, every byte other than a-z and 0-9
// (and a leading digit) written as "_" and two hex digits, after kTopicServicePrefix:
// "Lab 2" -> "org.quorvia_kv.Quorvex.Dde.lab_202".
std::string TopicServiceBusName(std::string_view label);

enum class TopicTransactionType {
    Connect,         // a client's first call on `topic`; code non-zero accepts it
    WildConnect,     // which (service, topic) pairs answer `service` and `topic` ("": any)
    ConnectConfirm,  // `conversation` is open
    Disconnect,      // `conversation` has ended (Disconnect, or its client left the bus)
    AdviseStart,     // a link on `item`; code non-zero accepts it
    AdviseStop,      // the link on `item` has gone
    Request,         // the text of `item`
    AdviseRequest,   // the text of `item` for every client linked to it
    Poke,            // `data` for `item`; the code answers
    Execute,         // the command in `data`; the code answers
    Error,           // the connection to the bus is lost (told once, at the next post)
};

struct TopicTransaction {
    TopicTransactionType type = TopicTransactionType::Error;
    uint32_t conversation = 0;
    std::string service;
    std::string topic;
    std::string item;
    std::optional<std::vector<uint8_t>> data;
};

// The codes of an Execute or Poke answer.
inline constexpr uint32_t kTopicProcessed = 0x8000;
inline constexpr uint32_t kTopicBusy = 0x4000;

struct TopicAnswer {
    // Execute, Poke: kTopicProcessed, kTopicBusy or 0 (not processed); Connect, AdviseStart:
    // non-zero to accept.
    uint32_t code = 0;
    // Request, AdviseRequest: the text (it ends at its first zero); none: no data.
    std::optional<std::string> text;
    // Request, AdviseStart: the item is none of the topic's (so no data is no data of an item).
    bool unknownItem = false;
    // WildConnect: (service, topic) pairs.
    std::vector<std::pair<std::string, std::string>> pairs;
};

class TopicEndpoint;

class BusTopicServer {
public:
    using Handler = std::function<TopicAnswer(const TopicTransaction&)>;

    // `holding` (may be empty): whether calls are to wait now.
    BusTopicServer(Handler handler, std::function<bool()> holding);
    // Releases the service name and the connection; the conversations end without a signal.
    ~BusTopicServer();
    BusTopicServer(const BusTopicServer&) = delete;
    BusTopicServer& operator=(const BusTopicServer&) = delete;

    // Connects to the bus at `address` and serves the topics; false when the bus refuses.
    bool Connect(const std::string& address);
    // Asks for the service name of `label`, queueing behind another owner (who hands it on when
    // it goes), in place of the name of another label asked for before. False with the bus's
    // error in `error` when the bus refuses the name.
    bool RegisterService(const std::string& label, std::string& error);
    // Gives the service name up (the next in the queue gets it); the connection stays.
    void ReleaseService();
    // Ends a conversation from the server's side: its client gets Disconnected, its links go.
    void Disconnect(uint32_t conversation);
    // Ends every conversation so, recorded by the handler or not; the connection, the service
    // name and the calls waiting stay. A restart of the server on the bus is this.
    void DisconnectAll();
    // Tells every client linked to `item` of `topic` the item's new text (one request to the
    // handler, none without a link). While the bus has not yet taken more than a few MB of
    // earlier posts (clients slower than the posts), the post sends nothing: the clients get
    // the newest text from a later one. A connection that has been lost is told to the handler
    // (Error) once, and nothing is sent.
    void PostAdvise(const std::string& topic, const std::string& item);
    // Calls waiting for the user's input to be given back.
    std::size_t WaitingCalls() const;
    // This server's unique name on the bus; "" when not connected.
    std::string UniqueName() const;

private:
    TopicEndpoint* m_Endpoint = nullptr;  // deletes itself when it is retired
};

}  // namespace platform
