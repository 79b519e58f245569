/*
 * Carries DDE-style conversations over the bus: each topic is an object path under the server's
 * path, and a client's calls there become TopicTransactions for one handler. Calls pass from
 * handleMessage through the holding queue to Serve, which checks the sender's user and the path,
 * and on to ServeTopic, which opens a conversation when needed and translates the handler's
 * answer. In the other direction PostAdvise asks the handler for an item's text once and signals
 * it to the clients linked to that item. The client list is shared by these paths and can change
 * during a Dispatch, so pointers into it are fetched again afterwards. Retire and the depth count
 * put off the shutdown until no transaction is running.
 */
#include "platform/ipc/BusTopicServer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QList>
#include <QTimer>
#include <deque>

#include "platform/core/ReleaseFreedMemory.h"
#include "platform/core/RemoteCallScope.h"
#include "platform/ipc/BusReplyText.h"
#include "platform/ipc/BusServerConnection.h"
#include "platform/ipc/HeldBusCalls.h"

namespace platform {
namespace {

// The advises that may wait to be written before posts are left out: a few rounds of a large
// item to many clients.
constexpr std::size_t kAdviseBacklogBytes = std::size_t(8) << 20;
// How often, in milliseconds, a backlog is checked for having been written.
constexpr int kBacklogPollMs = 100;

const char* const kIntrospectable = "org.freedesktop.DBus.Introspectable";
const char* const kPeer = "org.freedesktop.DBus.Peer";
const char* const kProperties = "org.freedesktop.DBus.Properties";

const char* const kTopicXml =
    "  <interface name=\"org.quorvia_kv.Quorvex.Dde\">\n"
    "    <method name=\"Execute\"><arg name=\"command\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>\n"
    "    <method name=\"StartAdvise\"><arg name=\"item\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"StopAdvise\"><arg name=\"item\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"data\" type=\"ay\" direction=\"in\"/></method>\n"
    "    <method name=\"Disconnect\"/>\n"
    "    <signal name=\"Advise\"><arg name=\"item\" type=\"s\"/><arg name=\"text\" type=\"s\"/></signal>\n"
    "    <signal name=\"Disconnected\"/>\n"
    "  </interface>\n";

// Describes the server's own path, where a client can ask for services and topics before it has a
// conversation.
const char* const kServiceXml =
    "  <interface name=\"org.quorvia_kv.Quorvex.DdeService\">\n"
    "    <method name=\"WildConnect\"><arg name=\"service\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"topic\" type=\"s\" direction=\"in\"/><arg name=\"topics\" type=\"a(ss)\" "
    "direction=\"out\"/></method>\n"
    "  </interface>\n";

char HexDigit(unsigned value) { return "0123456789abcdef"[value & 15]; }

// Changes A to Z only and does not depend on the locale, so the bytes of UTF-8 text beyond ASCII
// stay as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    // Lowering a letter keeps its length, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Makes the full name of one of this server's own errors; the standard D-Bus errors are written
// out where they are used.
QString Error(const char* name) { return QString::fromUtf8(kTopicErrorPrefix) + QString::fromUtf8(name); }

std::string Text(const QString& text) { return text.toStdString(); }

// An answer's text ends at its first zero.
std::string_view TextOf(const std::string& text) { return std::string_view(text).substr(0, text.find('\0')); }

}  // namespace

// A (service, topic) pair of a wild connect's answer, as the bus carries it: (ss).
struct TopicPair {
    QString service;
    QString topic;
};

// Qt needs both streaming operators to register the type, and they must handle the fields in the
// same order, service before topic.
QDBusArgument& operator<<(QDBusArgument& out, const TopicPair& pair) {
    out.beginStructure();
    out << pair.service << pair.topic;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TopicPair& pair) {
    in.beginStructure();
    in >> pair.service >> pair.topic;
    in.endStructure();
    return in;
}

}  // namespace platform

// Has to stand outside the namespace and before the first use of the type in a QVariant or a
// registration.
Q_DECLARE_METATYPE(platform::TopicPair)

namespace platform {

// Maps a label to a valid bus name by writing every other byte as '_' and two hex digits: "Lab-2"
// gives "lab_2d2" after the prefix. Labels that differ only in ASCII case share a name. An
// underscore is itself escaped, as "_5f", so that a label containing "_2d" cannot produce the same
// name as one containing '-'.
std::string TopicServiceBusName(std::string_view label) {
    std::string name = kTopicServicePrefix;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = AsciiLower(label[i]);
        const bool letter = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        // A digit in first place is escaped too, since D-Bus lets no element of a name begin with
        // one: "3x" becomes "_33x".
        if (letter || (digit && i > 0)) {
            name += c;
        } else {
            // UTF-8 text is escaped byte by byte, so one letter can give several groups: C3 A9
            // becomes "_c3_a9".
            const unsigned byte = static_cast<unsigned char>(label[i]);
            name += '_';
            name += HexDigit(byte >> 4);
            name += HexDigit(byte);
        }
    }
    return name;
}

// The objects on the bus and the conversations. It lives until the server is gone and no
// transaction of it is being answered any more.
class TopicEndpoint : public QDBusVirtualObject {
public:
    // The callbacks given to m_Held are the second half of handleMessage and Leave: what had to
    // wait comes back through them into Serve and LeaveNow.
    TopicEndpoint(BusTopicServer::Handler handler, std::function<bool()> holding)
        : m_Handler(std::move(handler)),
          m_Connection(QStringLiteral("quorvex-topics")),
          m_Held(
              this, std::move(holding), [this](const QDBusMessage& message) { Serve(message); },
              [this](const QString& client) { LeaveNow(client); }, [this] { return m_Retired; }) {
        QObject::connect(&m_BacklogWatch, &QTimer::timeout, &m_BacklogWatch, [this] { CheckBacklog(); });
        // A static initialiser runs this once per process. The list is registered as well as the
        // pair, since the answer to WildConnect is a list.
        static const bool registered = [] {
            qDBusRegisterMetaType<TopicPair>();
            qDBusRegisterMetaType<QList<TopicPair>>();
            return true;
        }();
        (void)registered;
    }

    bool Connect(const std::string& address) {
        return m_Connection.Connect(address, QString::fromUtf8(kTopicServerPath), this,
                                    [this](const QString& name) { Leave(name); });
    }

    // The name is queued behind an owner, who hands it on as it goes.
    bool RegisterService(const std::string& label, std::string& error) {
        // Without a connection this returns before it touches the label or `error`.
        if (!m_Connection.HasConnection()) return false;
        // Asking again with the same label does not release the name first, which would give up
        // ownership or the place in the queue.
        if (label != m_Label) ReleaseService();
        m_Label = label;
        return m_Connection.RequestName(QString::fromStdString(TopicServiceBusName(label)), error);
    }

    void ReleaseService() {
        m_Connection.ReleaseName();
        m_Label.clear();
    }

    // Called as the server is destroyed, possibly from inside the handler. With a transaction
    // running only the flag is set, and AfterDispatch does the rest.
    void Retire() {
        m_Retired = true;
        if (m_Depth == 0) Finish();
    }

    void Disconnect(uint32_t conversation) {
        // Zero marks a client without a conversation, so without this check it would match every
        // idle client and send each a Disconnected signal.
        if (conversation == 0) return;
        // End resets the entry but does not remove it, so the loop's iterators stay valid.
        for (Client& c : m_Clients)
            if (c.conversation == conversation) End(c);
    }

    void DisconnectAll() {
        for (Client& c : m_Clients)
            if (c.conversation != 0) End(c);
    }

    // Sends an item's current text to the clients that have a link to it. The handler is asked
    // once and the same arguments serve for each client.
    void PostAdvise(const std::string& topic, const std::string& item) {
        if (m_Retired || !m_Connection.HasConnection()) return;
        if (!m_Connection.Connected()) {
            // The handler hears of a lost connection through one Error transaction; later posts
            // return here. The flag is set before the Dispatch so that a post made by the handler
            // during it does not report the loss again.
            if (m_LossTold) return;
            m_LossTold = true;
            TopicTransaction lost;
            lost.type = TopicTransactionType::Error;
            Dispatch(lost);
            AfterDispatch();
            return;
        }
        // Spares the handler from producing a text, which may be large, when no client would
        // receive it.
        if (!AnyLinked(topic, item)) return;
        // Clients that take their advises slower than blocks come (many links on a large item)
        // would make the bus library queue them here without end: while the last ones are
        // still being written, a post is left out, and the clients get the newest text next.
        if (m_Connection.UnsentBytes() > kAdviseBacklogBytes) {
            WatchBacklog();
            return;
        }
        TopicTransaction ask;
        ask.type = TopicTransactionType::AdviseRequest;
        ask.topic = topic;
        ask.item = item;
        const TopicAnswer answer = Dispatch(ask);
        // The handler may have deleted the server during the Dispatch, in which case nothing more
        // is sent.
        if (!m_Retired && answer.text) {
            const std::string_view text = TextOf(*answer.text);
            // The item counts here because the signal carries it beside the text. A text that
            // would not fit in a bus message is not sent.
            if (text.size() + item.size() + kBusReplyHeaderRoom <= kBusMessageLimit) {
                {
                    // The inner block makes `arguments` release its share of the text before Trim.
                    // Otherwise a large buffer would stay allocated through that copy when Trim
                    // lets go of it.
                    const QVariantList arguments{QString::fromStdString(item), m_Text.From(text)};
                    for (const Client& c : m_Clients) {
                        // Tested again after the Dispatch, during which clients may have left or
                        // stopped their advise.
                        if (!IsLinked(c, topic, item)) continue;
                        // The signal goes to this client alone, on the path spelled as the client
                        // called it. Topics match without regard to case, so `topic` may be
                        // spelled differently.
                        QDBusMessage advise = QDBusMessage::createTargetedSignal(
                            c.name, TopicPath(c.topic), QString::fromUtf8(kTopicInterface), QStringLiteral("Advise"));
                        advise.setArguments(arguments);
                        m_Connection.Send(advise);
                    }
                }
                m_Text.Trim();
            }
        }
        AfterDispatch();
    }

    std::size_t WaitingCalls() const { return m_Held.Waiting(); }
    std::string UniqueName() const { return m_Connection.UniqueName(); }

    QString introspect(const QString& path) const override {
        const QString server = QString::fromUtf8(kTopicServerPath);
        if (path == server) return QString::fromUtf8(kServiceXml) + QStringLiteral("  <node name=\"Data\"/>\n");
        // Accepts exactly one path element below the server, so "/Data" under it is described and
        // "/Data/x" is not. The handler is not asked, so a topic it would reject is described as
        // well.
        if (path.startsWith(server + '/') && path.indexOf('/', server.size() + 1) < 0)
            return QString::fromUtf8(kTopicXml);
        return {};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString interface = message.interface();
        // Qt answers introspection and the peer's ping itself.
        if (interface == QLatin1String(kIntrospectable) || interface == QLatin1String(kPeer) ||
            interface == QLatin1String(kProperties))
            return false;
        // Still reachable after Retire while an outer transaction runs, for example when a message
        // box in the handler keeps the event loop going.
        if (m_Retired) {
            Refuse(message, "NotProcessed", "The command server has stopped");
            return true;
        }
        if (!m_Held.HoldCall(message)) Serve(message);
        return true;
    }

private:
    // One caller on the bus, kept from its first call until it leaves. Callers that are refused
    // have an entry too, so that the bus need not be asked about them at every call.
    struct Client {
        QString name;          // its unique name on the bus
        bool allowed = false;  // the bus named this process's user as its user
        // Zero while no conversation is open. The entry outlives its conversations, and each new
        // one gets a new number.
        uint32_t conversation = 0;
        std::string topic;  // as its first call named it
        // The items it wants advises for, as it spelled them; they belong to the current
        // conversation and are cleared with it.
        std::vector<std::string> links;
    };
    // The conversation ends from the server's side: the client is told, its links go.
    void End(Client& c) {
        if (m_Connection.Connected())
            m_Connection.Send(QDBusMessage::createTargetedSignal(c.name, TopicPath(c.topic),
                                                                 QString::fromUtf8(kTopicInterface),
                                                                 QStringLiteral("Disconnected")));
        // The handler gets no Disconnect transaction on this route, unlike when the client
        // disconnects or leaves. The entry stays, so the client's next call on a topic can open a
        // new conversation.
        c.conversation = 0;
        c.links.clear();
    }
    static QString TopicPath(const std::string& topic) {
        return QString::fromUtf8(kTopicServerPath) + '/' + QString::fromStdString(topic);
    }

    TopicAnswer Dispatch(const TopicTransaction& transaction) {
        // Counts nested transactions, which occur when the handler runs an event loop and further
        // calls are served in it. Callers must run AfterDispatch once they have sent their answer,
        // not before.
        ++m_Depth;
        TopicAnswer answer = m_Handler ? m_Handler(transaction) : TopicAnswer{};
        --m_Depth;
        return answer;
    }
    // A server deleted during a transaction goes once the outermost one has been answered.
    void AfterDispatch() {
        // At depth 2 the inner call leaves the retired endpoint alone, and the outer one finishes
        // it after its own reply.
        if (m_Retired && m_Depth == 0) Finish();
    }
    void Finish() {
        if (m_Finished) return;
        m_Finished = true;
        // The refusals need the connection, so they come before Close. Entries with a leaver are
        // departures, which get no answer.
        for (const HeldBusCalls::Held& held : m_Held.TakeAll())
            if (held.leaver.isEmpty()) Refuse(held.message, "NotProcessed", "The command server has stopped");
        m_Connection.Close();
        // The callers up the stack are still inside member functions of this object, so deletion
        // is left to the event loop.
        deleteLater();
    }

    void Reply(const QDBusMessage& message, const QVariantList& arguments = {}) {
        m_Connection.Send(message.createReply(arguments));
    }
    // For this server's own errors: `error` is the short name, such as "Busy", that Error
    // completes.
    void Refuse(const QDBusMessage& message, const char* error, const QString& text) {
        m_Connection.Send(message.createErrorReply(Error(error), text));
    }
    // For the standard D-Bus errors, whose full name is passed in.
    void RefuseWith(const QDBusMessage& message, const QString& name, const QString& text) {
        m_Connection.Send(message.createErrorReply(name, text));
    }

    // Finds the caller's entry or makes one, asking the bus about its user only the first time.
    // The reference points into m_Clients and is good only until that vector next changes, so it
    // must not be kept across a Dispatch.
    Client& ClientOf(const QString& name) {
        for (Client& c : m_Clients)
            if (c.name == name) return c;
        Client c;
        c.name = name;
        c.allowed = m_Connection.IsThisUser(name);
        // The watch is what brings the client to LeaveNow, where its entry is removed.
        m_Connection.Watch(name);
        m_Clients.push_back(std::move(c));
        return m_Clients.back();
    }
    // Null for a client that has left. As with ClientOf, the pointer does not survive a change of
    // the list, hence the new lookups after a Dispatch.
    Client* FindClient(const QString& name) {
        for (Client& c : m_Clients)
            if (c.name == name) return &c;
        return nullptr;
    }

    static bool IsLinked(const Client& c, const std::string& topic, const std::string& item) {
        // The topic must match as well as the item, since the links belong to the topic of the
        // client's current conversation.
        if (c.conversation == 0 || !SameIgnoringAsciiCase(c.topic, topic)) return false;
        for (const std::string& link : c.links)
            if (SameIgnoringAsciiCase(link, item)) return true;
        return false;
    }
    bool AnyLinked(const std::string& topic, const std::string& item) const {
        for (const Client& c : m_Clients)
            if (IsLinked(c, topic, item)) return true;
        return false;
    }

    // Once a backlog of advises has been written, the memory it took goes back to the system:
    // the allocator would keep it for the program's life.
    void WatchBacklog() {
        // Starting a running timer would begin its interval anew, and posts that come faster than
        // that interval could then put the check off without end.
        if (m_BacklogWatch.isActive()) return;
        m_BacklogWatch.start(kBacklogPollMs);
    }
    void CheckBacklog() {
        // A lost connection also reports 0 bytes, so the timer stops in that case too.
        if (m_Connection.UnsentBytes() > 0) return;
        m_BacklogWatch.stop();
        ReleaseFreedMemory();
    }

    // A client left the bus: its conversation has ended.
    void Leave(const QString& name) {
        // While calls are held, the departure waits behind them, so the client's earlier calls are
        // served before its conversation is ended.
        if (!m_Held.HoldLeave(name)) LeaveNow(name);
    }
    void LeaveNow(const QString& name) {
        m_Connection.Unwatch(name);
        Client* c = FindClient(name);
        if (!c) return;
        // Copied now because erasing the entry leaves `c` dangling.
        const uint32_t conversation = c->conversation;
        // What was on its way to it is the bus's to drop; once it is, the memory goes back.
        if (!c->links.empty()) WatchBacklog();
        for (auto it = m_Clients.begin(); it != m_Clients.end(); ++it) {
            if (it->name == name) {
                m_Clients.erase(it);
                break;
            }
        }
        // A client that had no open conversation, or had already disconnected, leaves nothing to
        // end with the handler.
        if (conversation == 0 || m_Retired) return;
        TopicTransaction ended;
        // Sent after the entry is gone, so that calls or posts during this transaction no longer
        // find the client.
        ended.type = TopicTransactionType::Disconnect;
        ended.conversation = conversation;
        Dispatch(ended);
        AfterDispatch();
    }

    void Serve(const QDBusMessage& message) {
        // A box that only informs does not hold the caller's answer.
        RemoteCallScope remote;
        const QString sender = message.service();
        // The check comes before the path is looked at, so a refused caller learns nothing about
        // which objects exist.
        if (!ClientOf(sender).allowed) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                       QStringLiteral("The analyzer takes commands from its own user only"));
            return;
        }
        const QString path = message.path();
        const QString server = QString::fromUtf8(kTopicServerPath);
        const QString interface = message.interface();
        const QString member = message.member();
        if (path == server) {
            if (member == QLatin1String("WildConnect") &&
                (interface.isEmpty() || interface == QLatin1String(kTopicServiceInterface))) {
                WildConnect(message);
            } else {
                RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                           QStringLiteral("No method %1 here").arg(member));
            }
            // Runs after the reply, since it may close the connection.
            AfterDispatch();
            return;
        }
        // Skips the server's path and the slash after it. For a path outside the server's tree the
        // result means nothing, and the prefix test below refuses it.
        const QString topic = path.mid(server.size() + 1);
        if (!path.startsWith(server + '/') || topic.contains('/')) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                       QStringLiteral("No object %1").arg(path));
            return;
        }
        if (!interface.isEmpty() && interface != QLatin1String(kTopicInterface)) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                       QStringLiteral("No interface %1 here").arg(interface));
            return;
        }
        // Any topic name gets this far; whether it exists is for the handler to say when Converse
        // asks it to connect.
        ServeTopic(message, Text(topic), member);
        AfterDispatch();
    }

    void WildConnect(const QDBusMessage& message) {
        // With the signature checked, the two arguments can be read by position as strings.
        if (message.signature() != QLatin1String("ss")) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                       QStringLiteral("WildConnect takes a service and a topic"));
            return;
        }
        TopicTransaction wild;
        wild.type = TopicTransactionType::WildConnect;
        wild.service = Text(message.arguments().value(0).toString());
        wild.topic = Text(message.arguments().value(1).toString());
        const TopicAnswer answer = Dispatch(wild);
        QList<TopicPair> pairs;
        for (const auto& [service, topic] : answer.pairs)
            pairs.push_back({QString::fromStdString(service), QString::fromStdString(topic)});
        // The list is wrapped explicitly so that it travels as its registered type, and an empty
        // result is still a valid empty array of pairs.
        Reply(message, {QVariant::fromValue(pairs)});
    }

    // Opens the conversation at the client's first call on a topic the handler accepts. The
    // handler may serve other calls meanwhile (inside a message box), so the client is looked up
    // again after each transaction.
    bool Converse(const QDBusMessage& message, const std::string& topic) {
        // Taken from the message and not from an entry in m_Clients, so that it holds good if the
        // client leaves during the Dispatch.
        const QString name = message.service();
        const Client* client = FindClient(name);
        // A client has one conversation at a time. Calls on the same topic, in any ASCII case,
        // continue it; a call on another topic goes on to open a new one in its place.
        if (client && client->conversation != 0 && SameIgnoringAsciiCase(client->topic, topic)) return true;
        TopicTransaction connect;
        connect.type = TopicTransactionType::Connect;
        connect.topic = topic;
        connect.service = m_Label;
        const bool accepted = Dispatch(connect).code != 0;
        Client* again = FindClient(name);
        // Besides a rejection by the handler, the server may have been deleted or the client may
        // have left while the handler ran.
        if (!accepted || m_Retired || !again) {
            Refuse(message, "UnknownTopic",
                   QStringLiteral("No topic \"%1\" on this server").arg(QString::fromStdString(topic)));
            return false;
        }
        again->conversation = m_NextConversation++;
        // Skips 0 when the counter wraps, as 0 means no conversation: after 4294967295 the next
        // number is 1.
        if (m_NextConversation == 0) m_NextConversation = 1;
        again->topic = topic;
        // Links made on a former topic must not carry over, as IsLinked would now match them
        // against the new one.
        again->links.clear();
        TopicTransaction confirm;
        confirm.type = TopicTransactionType::ConnectConfirm;
        // This transaction tells the handler the number of the conversation; the Connect before it
        // only asked about the topic.
        confirm.conversation = again->conversation;
        confirm.topic = topic;
        Dispatch(confirm);
        return !m_Retired;
    }

    static bool Takes(const QDBusMessage& message, const char* signature) {
        return message.signature() == QLatin1String(signature);
    }

    void ServeTopic(const QDBusMessage& message, const std::string& topic, const QString& member) {
        // A method's name with the exact signature it takes. ServeTopic checks both before any
        // transaction, so the branches below can read the arguments by position.
        struct Method {
            const char* name;
            const char* signature;
        };
        static const Method kMethods[] = {{"Execute", "s"},    {"Request", "s"}, {"StartAdvise", "s"},
                                          {"StopAdvise", "s"}, {"Poke", "say"},  {"Disconnect", ""}};
        const Method* method = nullptr;
        for (const Method& m : kMethods)
            if (member == QLatin1String(m.name)) method = &m;
        if (!method) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                       QStringLiteral("No method %1 on a topic").arg(member));
            return;
        }
        // For Poke "say" means a string and then a byte array, so a call with two strings is
        // refused here and does not reach the handler with empty data.
        if (!Takes(message, method->signature)) {
            RefuseWith(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                       QStringLiteral("%1 takes (%2)").arg(member, QLatin1String(method->signature)));
            return;
        }
        Client* client = FindClient(message.service());
        // Handled before Converse, which would otherwise open a conversation just to have it
        // ended.
        if (member == QLatin1String("Disconnect")) {
            if (client && client->conversation != 0) {
                TopicTransaction ended;
                ended.type = TopicTransactionType::Disconnect;
                ended.conversation = client->conversation;
                // Cleared before the Dispatch, so that nested calls see the conversation as ended
                // and `client` is not used after the list may have changed.
                client->conversation = 0;
                client->links.clear();
                Dispatch(ended);
            }
            // Disconnecting without an open conversation is answered as a success as well.
            Reply(message);
            return;
        }
        if (!client || !Converse(message, topic)) return;
        // The handler may have ended conversations meanwhile; look the client up again.
        client = FindClient(message.service());
        const QVariantList arguments = message.arguments();
        const std::string item = Text(arguments.value(0).toString());
        TopicTransaction t;
        // The client can be gone by now, if it left during the transactions in Converse; the
        // number is then 0.
        t.conversation = client ? client->conversation : 0;
        t.topic = topic;
        t.item = item;
        if (member == QLatin1String("Execute")) {
            t.type = TopicTransactionType::Execute;
            const QByteArray bytes = arguments.value(0).toString().toUtf8();
            // A command travels as UTF-8 bytes in `data`, so the item that was filled in above for
            // the other methods is emptied.
            t.item.clear();
            t.data = std::vector<uint8_t>(bytes.begin(), bytes.end());
            AnswerCode(message, Dispatch(t).code, "The command was not processed");
        } else if (member == QLatin1String("Poke")) {
            t.type = TopicTransactionType::Poke;
            // The second argument, taken as raw bytes: zeros in it are kept, unlike in the texts
            // sent out.
            const QByteArray bytes = arguments.value(1).toByteArray();
            t.data = std::vector<uint8_t>(bytes.begin(), bytes.end());
            AnswerCode(message, Dispatch(t).code, "The data were not taken");
        } else if (member == QLatin1String("Request")) {
            t.type = TopicTransactionType::Request;
            const TopicAnswer answer = Dispatch(t);
            if (answer.text) {
                const std::string_view text = TextOf(*answer.text);
                // Some room is kept for the message's header, since the limit applies to the
                // message as a whole.
                if (text.size() + kBusReplyHeaderRoom > kBusMessageLimit) {
                    Refuse(message, "TooLarge",
                           QStringLiteral("The text of \"%1\" is larger than a bus message carries")
                               .arg(QString::fromStdString(item)));
                } else {
                    // The argument list is a temporary that is gone at the end of this statement,
                    // so Trim can then free a large buffer.
                    Reply(message, {m_Text.From(text)});
                    m_Text.Trim();
                }
            } else if (answer.unknownItem) {
                Refuse(message, "UnknownItem",
                       QStringLiteral("No item \"%1\" on this topic").arg(QString::fromStdString(item)));
            } else {
                Refuse(message, "NoData", QStringLiteral("No data for \"%1\" now").arg(QString::fromStdString(item)));
            }
        } else if (member == QLatin1String("StartAdvise")) {
            t.type = TopicTransactionType::AdviseStart;
            const TopicAnswer answer = Dispatch(t);
            client = FindClient(message.service());
            // The handler may have accepted the item while the client left or its conversation was
            // ended; a link recorded then would belong to no conversation.
            if (answer.code == 0 || !client || client->conversation == 0) {
                Refuse(message, "UnknownItem",
                       QStringLiteral("No item \"%1\" on this topic").arg(QString::fromStdString(item)));
                return;
            }
            // Starting the same item twice keeps one link, so that one StopAdvise is enough to end
            // it and a post does not send the text twice.
            if (!IsLinked(*client, topic, item)) client->links.push_back(item);
            Reply(message);
        } else {  // StopAdvise never fails
            // The link goes before the handler is told, so a post made during the AdviseStop
            // transaction no longer reaches this client through it.
            if (client) {
                for (auto it = client->links.begin(); it != client->links.end(); ++it) {
                    if (SameIgnoringAsciiCase(*it, item)) {
                        client->links.erase(it);
                        break;
                    }
                }
            }
            t.type = TopicTransactionType::AdviseStop;
            Dispatch(t);
            Reply(message);
        }
    }

    void AnswerCode(const QDBusMessage& message, uint32_t code, const char* refusal) {
        // The code is a set of bits, and processed wins if busy is set too. With neither bit, as
        // for 0, the answer is NotProcessed with the caller's text.
        if (code & kTopicProcessed) {
            Reply(message);
        } else if (code & kTopicBusy) {
            Refuse(message, "Busy", QStringLiteral("The analyzer cannot take this now"));
        } else {
            Refuse(message, "NotProcessed", QString::fromUtf8(refusal));
        }
    }

    BusTopicServer::Handler m_Handler;
    BusServerConnection m_Connection;
    // The label last given to RegisterService, passed to the handler as the service of a Connect;
    // empty after ReleaseService.
    std::string m_Label;
    std::vector<Client> m_Clients;  // in the order they first called
    // Calls and departures that wait, in their order, while the user's input is held back.
    HeldBusCalls m_Held;
    uint32_t m_NextConversation = 1;
    int m_Depth = 0;  // transactions being answered
    bool m_Retired = false;
    // Keeps Finish from closing and scheduling the deletion twice.
    bool m_Finished = false;
    // Set once the handler has been told that the connection was lost.
    bool m_LossTold = false;
    QTimer m_BacklogWatch;  // runs while advises were left out for a backlog
    BusReplyText m_Text;    // the texts of requests and advises, one at a time
};

}  // namespace platform

namespace platform {

BusTopicServer::BusTopicServer(Handler handler, std::function<bool()> holding)
    : m_Endpoint(new TopicEndpoint(std::move(handler), std::move(holding))) {}

// The endpoint frees itself, at once or after the outermost transaction, so the pointer must not
// be used after this.
BusTopicServer::~BusTopicServer() { m_Endpoint->Retire(); }

bool BusTopicServer::Connect(const std::string& address) { return m_Endpoint->Connect(address); }

bool BusTopicServer::RegisterService(const std::string& label, std::string& error) {
    return m_Endpoint->RegisterService(label, error);
}

void BusTopicServer::Disconnect(uint32_t conversation) { m_Endpoint->Disconnect(conversation); }

void BusTopicServer::DisconnectAll() { m_Endpoint->DisconnectAll(); }

void BusTopicServer::ReleaseService() { m_Endpoint->ReleaseService(); }

void BusTopicServer::PostAdvise(const std::string& topic, const std::string& item) {
    m_Endpoint->PostAdvise(topic, item);
}

std::size_t BusTopicServer::WaitingCalls() const { return m_Endpoint->WaitingCalls(); }

std::string BusTopicServer::UniqueName() const { return m_Endpoint->UniqueName(); }

}  // namespace platform
