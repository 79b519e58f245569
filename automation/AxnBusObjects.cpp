/*
 * Turns bus calls into calls on the class factory and on the objects it has made, and turns the
 * results into replies. Handle splits on the path: the factory path is answered there, and every
 * other path goes to OnObject, which looks its number up in m_Objects. CreateInstance adds to that
 * map and Drop takes away from it, each entry standing for one reference. A wrong path, method or
 * signature gives a named bus error, while a failing HRESULT travels inside an ordinary reply.
 */
#include "automation/AxnBusObjects.h"

#include <charconv>
#include <vector>

#include "automation/AxnDispatch.h"
#include "automation/CFactory.h"

using platform::BusCall;
using platform::BusReply;
using namespace quorvia_kv;

namespace {

const char* const kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
const char* const kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const char* const kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

BusReply Error(const char* name, std::string text) {
    BusReply reply;
    reply.error = name;
    reply.errorText = std::move(text);
    return reply;
}

// A D-Bus caller may leave the interface out, and the member name alone then decides.
bool Names(const BusCall& call, const char* interface) { return call.interface.empty() || call.interface == interface; }

const char* const kFactoryXml =
    "  <interface name=\"org.quorvia_kv.Quorvex.ClassFactory\">\n"
    "    <method name=\"CreateInstance\">\n"
    "      <arg name=\"iid\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"hr\" type=\"i\" direction=\"out\"/>\n"
    "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"LockServer\">\n"
    "      <arg name=\"lock\" type=\"b\" direction=\"in\"/>\n"
    "      <arg name=\"hr\" type=\"i\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

const char* const kUnknownXml =
    "  <interface name=\"org.quorvia_kv.Quorvex.IUnknown\">\n"
    "    <method name=\"Release\"/>\n"
    "  </interface>\n";

// The object number of a path under kAxnObjectPrefix; 0 for any other path.
uint32_t ObjectNumber(const std::string& path) {
    const std::string prefix = kAxnObjectPrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* first = path.data() + prefix.size();
    const char* last = path.data() + path.size();
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // The rest of the path must be one plain decimal number, so that an object has a single
    // spelling: "12" gives 12, while "", "0", "012", "12/x" and "4294967296" give 0. No object has
    // the number 0, as numbering starts at 1.
    if (error != std::errc() || end != last || first == last || *first == '0') return 0;
    return number;
}

}  // namespace

AxnBusObjects::AxnBusObjects(CFactory* factory, Actions actions) : m_pFactory(factory), m_Actions(std::move(actions)) {}

// Each round starts again from begin(), because Drop erases the entry and an iterator kept across
// it would be invalid.
AxnBusObjects::~AxnBusObjects() {
    while (!m_Objects.empty()) Drop(m_Objects.begin()->first);
}

BusReply AxnBusObjects::Handle(const BusCall& call) {
    if (call.path == kAxnFactoryPath) {
        if (!Names(call, kAxnFactoryInterface))
            return Error(kUnknownMethod, "No interface " + call.interface + " on the class factory");
        if (call.member == "CreateInstance") {
            if (call.signature != "s") return Error(kInvalidArgs, "CreateInstance takes an interface name (s)");
            return CreateInstance(call);
        }
        if (call.member == "LockServer") {
            if (call.signature != "b") return Error(kInvalidArgs, "LockServer takes a truth value (b)");
            BusReply reply;
            reply.signature = "i";
            // std::get relies on the signature test above, as it throws when the value is of
            // another type.
            reply.values.emplace_back(int32_t(m_pFactory->LockServer(std::get<bool>(call.args.at(0)) ? 1 : 0)));
            return reply;
        }
        return Error(kUnknownMethod, "No method " + call.member + " on the class factory");
    }
    return OnObject(call);
}

BusReply AxnBusObjects::CreateInstance(const BusCall& call) {
    // Tested before the factory is asked, so a refused client causes no object to be made. The
    // bound client itself may make more.
    if (!m_BoundTo.empty() && m_BoundTo != call.sender)
        return Error(kAxnClassTakenError, "This analyzer serves another client; ask the name again");
    void* made = nullptr;
    const std::string& iid = std::get<std::string>(call.args.at(0));
    const HRESULT hr = m_pFactory->CreateInstance(nullptr, iid.c_str(), &made);
    BusReply reply;
    reply.signature = "io";
    reply.values.emplace_back(int32_t(hr));
    // A failure leaves the number, the binding and the well-known name as they were. The "o" value
    // must still be a valid object path, so "/" stands in for none.
    if (hr != S_OK || !made) {
        reply.values.emplace_back(std::string("/"));
        return reply;
    }
    // Both interfaces the factory answers for are this one object.
    const uint32_t number = m_NextNumber++;
    // No AddRef here: the reference that came with the new object passes to the map, and Drop
    // gives it back.
    m_Objects[number] = {static_cast<IQuorvia_KV*>(made), call.sender};
    reply.values.emplace_back(kAxnObjectPrefix + std::to_string(number));
    // Called for each object made, so the same client can be named more than once.
    if (m_Actions.watchClient) m_Actions.watchClient(call.sender);
    // The binding is set before the name is given up, so other callers are already refused when
    // releaseName runs. Nothing clears it later, not even the client leaving, so the name is given
    // up once at most.
    if (m_BoundTo.empty()) {
        m_BoundTo = call.sender;
        if (m_Actions.releaseName) m_Actions.releaseName();
    }
    return reply;
}

BusReply AxnBusObjects::OnObject(const BusCall& call) {
    const uint32_t number = ObjectNumber(call.path);
    const auto found = m_Objects.find(number);
    // A malformed path arrives here as number 0 and is answered like an unknown object.
    if (found == m_Objects.end() || found->second.owner != call.sender)
        return Error(kUnknownObject, "No object " + call.path);
    // Release is handled before the method table because it must also take the entry out of
    // m_Objects.
    if (call.member == "Release" && Names(call, kAxnUnknownInterface)) {
        if (!call.signature.empty()) return Error(kInvalidArgs, "Release takes nothing");
        Drop(number);
        return {};
    }
    const AxnMethod* method = Names(call, kAxnInterface) ? FindAxnMethod(call.member) : nullptr;
    if (!method) return Error(kUnknownMethod, "No method " + call.member + " on " + call.path);
    if (call.signature != method->inSignature)
        return Error(kInvalidArgs, std::string(method->name) + " takes (" + method->inSignature + ")");
    // The object may be released inside the call (a nested event loop serving its Release), so
    // the call holds a reference of its own.
    IQuorvia_KV* object = found->second.object;
    object->AddRef();
    BusReply reply;
    reply.signature = method->replySignature;
    // A nested Release may erase the entry during this call, so found must not be used after it;
    // only object is.
    method->call(*object, call.args, reply.values);
    object->Release();
    return reply;
}

void AxnBusObjects::ClientLeft(const std::string& sender) {
    // The numbers are gathered first, since Drop erases from the map that the loop is walking.
    std::vector<uint32_t> owned;
    for (const auto& [number, held] : m_Objects)
        if (held.owner == sender) owned.push_back(number);
    for (const uint32_t number : owned) Drop(number);
}

void AxnBusObjects::Drop(uint32_t number) {
    const auto found = m_Objects.find(number);
    if (found == m_Objects.end()) return;
    IQuorvia_KV* object = found->second.object;
    // The entry goes before the reference does, so whatever runs inside Release no longer finds
    // the path. The pointer is copied out first because erase destroys the entry.
    m_Objects.erase(found);
    object->Release();
}

// Lets a browser walk down the tree: the factory path names the child "Axn", that node lists the
// numbers now held, and an object's path gives its interfaces. The prefix ends in a slash, hence
// the slash added for the middle case.
std::string AxnBusObjects::Introspect(const std::string& path) const {
    std::string xml;
    if (path == kAxnFactoryPath) {
        xml = kFactoryXml;
        xml += "  <node name=\"Axn\"/>\n";
    } else if (path + "/" == kAxnObjectPrefix) {
        for (const auto& [number, held] : m_Objects) xml += "  <node name=\"" + std::to_string(number) + "\"/>\n";
    } else if (m_Objects.count(ObjectNumber(path))) {
        xml = kUnknownXml + AxnInterfaceXml();
    }
    return xml;
}
