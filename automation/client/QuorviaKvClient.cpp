// The client side of IQuorvia_KV: objects that forward each call over the session bus to the
// analyzer's automation object, on one private connection of the process. Only libdbus-1.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "automation/AxnInterfaceQuery.h"
#include "automation/QuorviaKvMethodMacros.h"
#include "automation/client/IQuorvia_KV.h"

using namespace quorvia_kv;

namespace {

// This name is used as the destination only while the factory knows no analyzer. Once one has
// answered, its unique bus name takes over, so later calls cannot land on a different process that
// has since taken the well-known name.
constexpr const char* kServiceName = "org.quorvia_kv.Quorvex";
constexpr const char* kFactoryPath = "/org/quorvia_kv/Quorvex";
constexpr const char* kFactoryInterface = "org.quorvia_kv.Quorvex.ClassFactory";
constexpr const char* kUnknownInterface = "org.quorvia_kv.Quorvex.IUnknown";
// This name lies outside the org.freedesktop.DBus.Error prefix, so ResultOfError maps it to
// E_UNEXPECTED. FactoryCall therefore compares the error name itself and does so before it looks
// at the result.
constexpr const char* kClassTaken = "org.quorvia_kv.Quorvex.Error.ClassTaken";
// A busy analyzer hands its name on at once; more refusals than this mean something is wrong.
constexpr int kClassTakenRetries = 100;

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF), as the bus demands of its strings.
bool IsUtf8(const char* text) {
    // The bytes are read as unsigned, since a plain char may be signed and the range comparisons
    // below would then fail for lead bytes from 0x80 up.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned c = *p;
        int more = 0;
        // The smallest value that really needs a sequence of this length. Anything below it is an
        // overlong form.
        unsigned least = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, least = 0x10000;
        } else {
            // Reached for stray continuation bytes 0x80 to 0xBF, for 0xC0 and 0xC1, which could
            // only start overlong forms, and for 0xF5 and above, which would exceed U+10FFFF.
            return false;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three more bytes. For E2 82 AC the value goes from 0x2 to 0x82 and then to 0x20AC.
        unsigned value = c & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            // This also stops at a text cut off in mid-sequence: the terminating zero is no
            // continuation byte, so nothing after it is read.
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        // The lead byte alone does not settle these cases: E0 80 80 gives 0, below 0x800; ED A0 80
        // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, which is too large.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

// The session bus's address as the analyzer finds it: DBUS_SESSION_BUS_ADDRESS, else the user's
// bus socket in XDG_RUNTIME_DIR. No bus is ever launched.
std::string SessionBusAddress() {
    // A variable that is set but empty counts as unset and falls through to the runtime directory.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative directory is refused, as the socket would then depend on the current directory.
    // The empty string returned here tells Connection that there is no bus.
    if (!runtime || *runtime != '/') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    // The path has to be an existing socket before it is offered as an address. With
    // XDG_RUNTIME_DIR=/run/user/1000 the result is unix:path=/run/user/1000/bus.
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + socket;
}

// The HRESULT of a bus error.
HRESULT ResultOfError(const char* name, bool creating) {
    const std::string error = name ? name : "";
    const std::string prefix = "org.freedesktop.DBus.Error.";
    // Errors outside the standard D-Bus family, among them any the analyzer defines for itself,
    // end here.
    if (error.compare(0, prefix.size(), prefix) != 0) return E_UNEXPECTED;
    const std::string kind = error.substr(prefix.size());
    // While creating, the well-known name was addressed and nobody could be started for it, so the
    // class counts as not registered. On a later call the same error means that the analyzer which
    // had answered is gone.
    if (kind == "ServiceUnknown") return creating ? REGDB_E_CLASSNOTREG : RPC_S_SERVER_UNAVAILABLE;
    // The comparison of six characters takes in the whole Spawn family, for example
    // Spawn.ChildExited: the bus tried to start the analyzer and did not succeed.
    if (kind.compare(0, 6, "Spawn.") == 0 || kind == "TimedOut" || kind == "TimeoutExpired")
        return CO_E_SERVER_EXEC_FAILURE;
    if (kind == "NoReply" || kind == "Disconnected" || kind == "NameHasNoOwner" || kind == "NoServer" ||
        kind == "NoConnection")
        return RPC_S_SERVER_UNAVAILABLE;
    if (kind == "UnknownObject") return RPC_E_DISCONNECTED;
    if (kind == "AccessDenied") return E_ACCESSDENIED;
    if (kind == "NoMemory") return E_OUTOFMEMORY;
    if (kind == "UnknownMethod" || kind == "UnknownInterface") return E_NOTIMPL;
    return E_UNEXPECTED;
}

// The process's one connection, opened at the first call and again after it was lost. Every
// call holds the lock: calls from several threads go one at a time.
class Bus {
public:
    static Bus& Get() {
        static Bus bus;
        return bus;
    }
    // Callers take this before Connection and keep it until they are done with the connection and
    // the reply. It is not recursive, so the append and read callbacks that Invoke runs under it
    // must not start another call.
    std::mutex lock;

    // The connection, or null (with the result) when there is no bus.
    DBusConnection* Connection(HRESULT& failure) {
        // A lost connection is noticed here, at the start of the next call, and not when it
        // breaks. A private connection must be closed before its last reference is dropped, hence
        // the close before the unref.
        if (m_Connection && !dbus_connection_get_is_connected(m_Connection)) {
            dbus_connection_close(m_Connection);
            dbus_connection_unref(m_Connection);
            m_Connection = nullptr;
        }
        if (m_Connection) return m_Connection;
        // The result for every failure below except lack of memory, which replaces it further
        // down.
        failure = RPC_S_SERVER_UNAVAILABLE;
        const std::string address = SessionBusAddress();
        if (address.empty()) return nullptr;
        DBusError error;
        dbus_error_init(&error);
        DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
        // Opening a private connection does not introduce it to the bus. Registering does, and
        // without it the bus would not route any method call.
        if (connection && !dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
        if (dbus_error_is_set(&error) && std::strcmp(error.name, DBUS_ERROR_NO_MEMORY) == 0) failure = E_OUTOFMEMORY;
        dbus_error_free(&error);
        if (!connection) return nullptr;
        // With this setting on, libdbus ends the whole process when the bus goes away. Here a lost
        // bus should only make calls fail, and the next call reconnects.
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        m_Connection = connection;
        return m_Connection;
    }

private:
    // libdbus is told to use its locks before the first connection exists. As Get holds a
    // function-local static, this runs once even if several threads make the first call together.
    Bus() { dbus_threads_init_default(); }
    DBusConnection* m_Connection = nullptr;
};

// One call: the message is sent and its reply awaited without a time limit (a method may wait
// for the analyzer's user). Null reply with `failure` set when the call failed.
DBusMessage* Send(DBusConnection* connection, DBusMessage* message, bool creating, HRESULT& failure,
                  std::string* errorName = nullptr) {
    DBusError error;
    dbus_error_init(&error);
    // libdbus turns an error reply into a null return with the error filled in, so a non-null
    // reply here is a proper method return.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, message, DBUS_TIMEOUT_INFINITE, &error);
    if (!reply) {
        failure = ResultOfError(error.name, creating);
        // The name is copied because dbus_error_free below releases the string it points to.
        if (errorName && error.name) *errorName = error.name;
    }
    dbus_error_free(&error);
    return reply;
}

// ---- marshalling of the parameters, by their C++ types

bool AppendIn(DBusMessageIter& it, int32_t v) { return dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &v); }
bool AppendIn(DBusMessageIter& it, int16_t v) { return dbus_message_iter_append_basic(&it, DBUS_TYPE_INT16, &v); }
// D-Bus has no single-precision type, so a float travels as a double. Every float fits a double
// exactly, so nothing is lost on the way out.
bool AppendIn(DBusMessageIter& it, float v) {
    const double d = v;
    return dbus_message_iter_append_basic(&it, DBUS_TYPE_DOUBLE, &d);
}
// libdbus wants the address of the value, which for a string is the address of the char pointer
// and not the pointer itself.
bool AppendIn(DBusMessageIter& it, const char* v) { return dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &v); }
// Catches pointers without an overload of their own. The catch-all ReadOut does the same for
// replies, so a new out type added to the table without its own ReadOut would compile but be
// neither sent nor read.
template <class T>
bool AppendIn(DBusMessageIter&, T*) {
    return true;  // an out: nothing sent
}

// Whether the argument may go: no null out pointers, no null or non-UTF-8 texts.
template <class T>
bool Acceptable(T) {
    return true;
}
// Checked before anything is sent, because libdbus treats an invalid string as a programming error
// of its caller and not as an ordinary failure.
bool Acceptable(const char* v) { return v && IsUtf8(v); }
template <class T>
bool Acceptable(T* out) {
    return out != nullptr;
}

void ClearOut(int32_t*) {}
void ClearOut(int16_t*) {}
void ClearOut(float*) {}
void ClearOut(char**) {}
// Before the arguments are checked: a null out pointer is left for the check to refuse.
void ClearOut(QuorviaKvArray** out) {
    if (out) *out = nullptr;
}
template <class T>
void ClearOut(T) {}

// Reads the next reply value into an out parameter (nothing for ins). False on a reply of
// other types; arrays are made only for S_OK.
template <class T>
bool ReadOut(DBusMessageIter&, T, HRESULT, bool&) {
    return true;
}
// Wire must be exactly the C type that libdbus stores for Type, since dbus_message_iter_get_basic
// writes that many bytes. The float overload passes double and is narrowed on assignment.
template <class T, int Type, class Wire = T>
bool ReadBasic(DBusMessageIter& it, T* out, bool& more) {
    // `more` turns false once the last value has been taken. The next out parameter then fails
    // here, so a reply with too few values is refused.
    if (!more || dbus_message_iter_get_arg_type(&it) != Type) return false;
    Wire value{};
    dbus_message_iter_get_basic(&it, &value);
    *out = T(value);
    more = dbus_message_iter_next(&it);
    return true;
}
bool ReadOut(DBusMessageIter& it, int32_t* out, HRESULT, bool& more) {
    return ReadBasic<int32_t, DBUS_TYPE_INT32>(it, out, more);
}
bool ReadOut(DBusMessageIter& it, int16_t* out, HRESULT, bool& more) {
    return ReadBasic<int16_t, DBUS_TYPE_INT16>(it, out, more);
}
bool ReadOut(DBusMessageIter& it, float* out, HRESULT, bool& more) {
    return ReadBasic<float, DBUS_TYPE_DOUBLE, double>(it, out, more);
}
bool ReadOut(DBusMessageIter& it, char** out, HRESULT, bool& more) {
    if (!more || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return false;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    // The text belongs to the reply, which Invoke releases right after reading, so the caller gets
    // a malloc copy, to be freed with QuorviaKvFreeString.
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    *out = copy;
    more = dbus_message_iter_next(&it);
    return true;
}
bool ReadOut(DBusMessageIter& it, QuorviaKvArray** out, HRESULT hr, bool& more) {
    if (!more || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&it) != DBUS_TYPE_DOUBLE)
        return false;
    DBusMessageIter elements;
    dbus_message_iter_recurse(&it, &elements);
    const double* values = nullptr;
    int count = 0;
    // `values` points into the message itself and `count` is in elements, not bytes: three doubles
    // give 3 and lead to an array of three floats.
    dbus_message_iter_get_fixed_array(&elements, &values, &count);
    // The iterator moves on before the result is looked at, so that out parameters after a skipped
    // array still read their own values.
    more = dbus_message_iter_next(&it);
    if (hr != S_OK) return true;
    // The zeroed block leaves data null, so an empty array comes back as a non-null structure with
    // count 0 and no data.
    auto* array = static_cast<QuorviaKvArray*>(std::calloc(1, sizeof(QuorviaKvArray)));
    if (!array) return true;
    array->count = count;
    if (count > 0) {
        array->data = static_cast<float*>(std::malloc(std::size_t(count) * sizeof(float)));
        if (!array->data) {
            std::free(array);
            return true;
        }
        for (int i = 0; i < count; ++i) array->data[i] = float(values[i]);
    }
    *out = array;
    return true;
}

// A string out the analyzer wrote nothing into is an empty string, as the analyzer's is.
void FreeOnFailure(char** out) {
    std::free(*out);
    *out = nullptr;
}
void FreeOnFailure(QuorviaKvArray** out) {
    QuorviaKvArrayDestroy(*out);
    *out = nullptr;
}
template <class T>
void FreeOnFailure(T) {}

HRESULT Invoke(const std::string& service, const std::string& path, const char* method,
               const std::function<bool(DBusMessageIter&)>& append, const std::function<bool(DBusMessage*)>& read);

// A proxy for one object in the analyzer, named by bus name and object path. Each table method
// checks its arguments, sends them under its own name and unpacks the reply in parameter order.
// References are counted locally, and the analyzer hears only of the last release.
class Object final : public IQuorvia_KV {
public:
    Object(std::string service, std::string path) : m_Service(std::move(service)), m_Path(std::move(path)) {}

    HRESULT QueryInterface(const char* iid, void** object) override {
        return AnswerInterfaceQuery<IQuorvia_KV>(this, IID_IQuorvia_KV, iid, object, E_INVALIDARG);
    }
    uint32_t AddRef() override { return ++m_Count; }
    uint32_t Release() override {
        // The decrement is atomic and yields the new count, so exactly one thread sees zero and
        // runs the cleanup.
        const uint32_t count = --m_Count;
        if (count != 0) return count;
        // Sent before the delete, because the message is built from m_Service and m_Path.
        SendRelease();
        delete this;
        return 0;
    }

// The comma belongs to the name, so the argument list can follow the method's name in Call
// directly, and a method without parameters leaves no stray comma.
#define QUORVIA_KV_LEADING_NAME(d, t, n) , n
// Expands each row of the method table into an override that forwards to Call. The C++ name
// doubles as the name of the method on the bus, so renaming a row changes what is sent. `override`
// makes the compiler reject a row that does not match the interface.
#define QUORVIA_KV_METHOD(position, name, count, ...)                                                       \
    HRESULT name(QUORVIA_KV_MAP(QUORVIA_KV_PARAM, QUORVIA_KV_COMMA, count, __VA_ARGS__)) override {         \
        return Call(#name QUORVIA_KV_MAP(QUORVIA_KV_LEADING_NAME, QUORVIA_KV_NOTHING, count, __VA_ARGS__)); \
    }
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
#undef QUORVIA_KV_LEADING_NAME

private:
    // Private, so that objects live on the heap and end through Release.
    ~Object() = default;

    // StoreOverlay takes a null name as an empty one; every other null text is refused.
    template <class T>
    static T Prepared(const char*, T value) {
        return value;
    }
    // Chosen over the template for input texts. The replacement happens before Acceptable runs, so
    // a null name for StoreOverlay arrives there as "" and passes.
    static const char* Prepared(const char* method, const char* value) {
        return !value && std::strcmp(method, "StoreOverlay") == 0 ? "" : value;
    }
    template <class... A>
    HRESULT Call(const char* method, A... given) {
        return CallWith(method, Prepared(method, given)...);
    }
    template <class... A>
    HRESULT CallWith(const char* method, A... args) {
        (ClearOut(args), ...);
        // One bad argument refuses the call before any bus traffic. It also means that an append
        // that fails later can be put down to lack of memory, which is how Invoke reports it.
        if (!(Acceptable(args) && ...)) return E_INVALIDARG;
        HRESULT result = E_UNEXPECTED;
        // Two results are kept apart: `sent` tells whether the call and its reply got through,
        // `result` is what the analyzer's method returned.
        const HRESULT sent = Invoke(
            m_Service, m_Path, method, [&](DBusMessageIter& it) { return (AppendIn(it, args) && ...); },
            [&](DBusMessage* reply) {
                DBusMessageIter it;
                // A reply starts with the method's result as an INT32, followed by the out values
                // in parameter order. The result is read first because ReadOut needs it to decide
                // about arrays.
                if (!dbus_message_iter_init(reply, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32)
                    return false;
                dbus_message_iter_get_basic(&it, &result);
                bool more = dbus_message_iter_next(&it);
                // The fold runs from left to right and stops at the first mismatch, which makes
                // Invoke return E_UNEXPECTED. Values left over after the last out parameter are
                // ignored.
                const bool read = (ReadOut(it, args, result, more) && ...);
                (void)more;
                return read;
            });
        if (sent != S_OK) {
            (FreeOnFailure(args), ...);
            return sent;
        }
        return result;
    }
    void SendRelease();

    // Starts at one, the reference that CreateInstance hands to its caller.
    std::atomic<uint32_t> m_Count{1};
    const std::string m_Service;  // the analyzer's unique name
    const std::string m_Path;
};

// The factory: its first call goes to the analyzer's well-known name (the bus starts an analyzer
// when none owns it); after that to the analyzer that answered.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(const char* iid, void** object) override {
        return AnswerInterfaceQuery<IClassFactory>(this, IID_IClassFactory, iid, object, E_INVALIDARG);
    }
    uint32_t AddRef() override { return ++m_Count; }
    uint32_t Release() override {
        const uint32_t count = --m_Count;
        if (count == 0) delete this;
        return count;
    }
    HRESULT CreateInstance(void* outer, const char* iid, void** object) override;
    HRESULT LockServer(int32_t lock) override;

private:
    ~Factory() = default;
    // Sends a factory call; `read` takes the reply. A refusal of a busy analyzer asks the name again.
    HRESULT FactoryCall(const char* method, const std::function<bool(DBusMessageIter&)>& append,
                        const std::function<bool(DBusMessage*)>& read);

    std::atomic<uint32_t> m_Count{1};
    // Guards m_Service and is held through the whole exchange, retries included. It is taken
    // before the bus lock; taking them in the other order elsewhere could deadlock.
    std::mutex m_Lock;
    std::string m_Service;  // the analyzer's unique name once one answered
};

// The common path of calls that expect a reply: connect, build the message, let `append` fill it,
// wait, let `read` unpack it. S_OK means that a reply came and `read` accepted it; the analyzer's
// own result is left to the callback. The bus lock is held throughout, so a call waiting for its
// answer holds up the others.
HRESULT Invoke(const std::string& service, const std::string& path, const char* interface, const char* method,
               const std::function<bool(DBusMessageIter&)>& append, const std::function<bool(DBusMessage*)>& read,
               bool creating, std::string* answeredBy, std::string* errorName) {
    Bus& bus = Bus::Get();
    std::lock_guard<std::mutex> guard(bus.lock);
    HRESULT failure = E_UNEXPECTED;
    DBusConnection* connection = bus.Connection(failure);
    if (!connection) return failure;
    DBusMessage* message = dbus_message_new_method_call(service.c_str(), path.c_str(), interface, method);
    if (!message) return E_OUTOFMEMORY;
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    if (!append(it)) {
        dbus_message_unref(message);
        return E_OUTOFMEMORY;
    }
    DBusMessage* reply = Send(connection, message, creating, failure, errorName);
    dbus_message_unref(message);
    if (!reply) return failure;
    // The sender of a reply is the unique name of the process that answered, even if the call went
    // to the well-known name. The string belongs to the reply and is copied before the unref.
    if (answeredBy && dbus_message_get_sender(reply)) *answeredBy = dbus_message_get_sender(reply);
    const bool understood = read(reply);
    dbus_message_unref(reply);
    return understood ? S_OK : E_UNEXPECTED;
}

HRESULT Invoke(const std::string& service, const std::string& path, const char* method,
               const std::function<bool(DBusMessageIter&)>& append, const std::function<bool(DBusMessage*)>& read) {
    return Invoke(service, path, QUORVIA_KV_IID_IQUORVIA_KV, method, append, read, false, nullptr, nullptr);
}

void Object::SendRelease() {
    Bus& bus = Bus::Get();
    std::lock_guard<std::mutex> guard(bus.lock);
    HRESULT failure = E_UNEXPECTED;
    // Without a connection the release is dropped quietly, as Release has no way to report a
    // failure.
    DBusConnection* connection = bus.Connection(failure);
    if (!connection) return;
    DBusMessage* message =
        dbus_message_new_method_call(m_Service.c_str(), m_Path.c_str(), kUnknownInterface, "Release");
    if (!message) return;
    // The analyzer is told not to answer, so the last Release does not wait for it to handle the
    // message.
    dbus_message_set_no_reply(message, TRUE);
    dbus_connection_send(connection, message, nullptr);
    // Sending only queues the message. The flush writes it out now, as no main loop here would do
    // so later.
    dbus_connection_flush(connection);
    dbus_message_unref(message);
}

HRESULT Factory::FactoryCall(const char* method, const std::function<bool(DBusMessageIter&)>& append,
                             const std::function<bool(DBusMessage*)>& read) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // The first try plus kClassTakenRetries more, so at most 101 calls go out before the method
    // gives up.
    for (int attempt = 0; attempt <= kClassTakenRetries; ++attempt) {
        // Without a known analyzer the call goes to the well-known name, and `first` also makes
        // ResultOfError read an unknown service as a class that is not registered.
        const bool first = m_Service.empty();
        std::string answeredBy, errorName;
        const HRESULT sent = Invoke(first ? kServiceName : m_Service, kFactoryPath, kFactoryInterface, method, append,
                                    read, first, &answeredBy, &errorName);
        if (errorName == kClassTaken) {
            m_Service.clear();  // that analyzer serves another client: ask the name again
            continue;
        }
        // Remembered only after a reply that was understood, so a failed first call leaves the
        // factory asking the well-known name again.
        if (sent == S_OK && first) m_Service = answeredBy;
        return sent;
    }
    return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT Factory::CreateInstance(void* outer, const char* iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!iid || !IsUtf8(iid)) return E_INVALIDARG;
    HRESULT result = E_UNEXPECTED;
    std::string path;
    const HRESULT sent = FactoryCall(
        "CreateInstance", [&](DBusMessageIter& it) { return AppendIn(it, iid); },
        [&](DBusMessage* reply) {
            const char* objectPath = nullptr;
            DBusError error;
            dbus_error_init(&error);
            // Succeeds only if the reply starts with an INT32 and an object path, in that order.
            // The path points into the reply, so it is copied before the callback returns.
            const bool ok = dbus_message_get_args(reply, &error, DBUS_TYPE_INT32, &result, DBUS_TYPE_OBJECT_PATH,
                                                  &objectPath, DBUS_TYPE_INVALID);
            dbus_error_free(&error);
            if (ok) path = objectPath;
            return ok;
        });
    // Transport failures come first, since `result` means something only after a reply was read.
    if (sent != S_OK) return sent;
    if (result != S_OK) return result;
    auto* made = new (std::nothrow) Object(m_Service, path);
    if (!made) return E_OUTOFMEMORY;
    *object = static_cast<IQuorvia_KV*>(made);
    return S_OK;
}

HRESULT Factory::LockServer(int32_t lock) {
    HRESULT result = E_UNEXPECTED;
    // D-Bus accepts just 0 and 1 as a boolean, so any other non-zero lock value, such as 5, is
    // brought to TRUE.
    const dbus_bool_t value = lock ? TRUE : FALSE;
    const HRESULT sent = FactoryCall(
        "LockServer",
        [&](DBusMessageIter& it) { return dbus_message_iter_append_basic(&it, DBUS_TYPE_BOOLEAN, &value) != 0; },
        [&](DBusMessage* reply) {
            DBusError error;
            dbus_error_init(&error);
            const bool ok = dbus_message_get_args(reply, &error, DBUS_TYPE_INT32, &result, DBUS_TYPE_INVALID);
            dbus_error_free(&error);
            return ok;
        });
    return sent != S_OK ? sent : result;
}

}  // namespace

extern "C" {

void QuorviaKvArrayDestroy(QuorviaKvArray* array) {
    // Null is accepted, which FreeOnFailure relies on when no array was made. The data goes before
    // the structure that holds its pointer, and null data of an empty array is fine for free.
    if (!array) return;
    std::free(array->data);
    std::free(array);
}

// Matches the malloc in the string overload of ReadOut; a text from there must not be released
// with delete.
void QuorviaKvFreeString(char* text) { std::free(text); }

QuorviaKvResult QuorviaKvGetClassObject(const char* iid, void** factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    // A null iid is answered like an unknown one. No bus is needed here: the analyzer is first
    // contacted when the factory is used.
    if (!iid || (std::strcmp(iid, IID_IClassFactory) != 0 && std::strcmp(iid, IID_IUnknown) != 0)) return E_NOINTERFACE;
    auto* made = new (std::nothrow) Factory;
    if (!made) return E_OUTOFMEMORY;
    *factory = static_cast<IClassFactory*>(made);
    return S_OK;
}

QuorviaKvResult QuorviaKvCreateInstance(void* outer, const char* iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // A new factory serves this one creation, so each call through here starts at the well-known
    // name and not at an analyzer that answered before.
    void* factory = nullptr;
    const HRESULT got = QuorviaKvGetClassObject(IID_IClassFactory, &factory);
    if (got != S_OK) return got;
    // The void pointer was stored from an IClassFactory pointer, so it has to be cast back to that
    // same type.
    auto* f = static_cast<IClassFactory*>(factory);
    const HRESULT made = f->CreateInstance(nullptr, iid, object);
    // Drops the only reference and deletes the factory. The object made stays usable, as it holds
    // its own copies of the service name and path.
    f->Release();
    return made;
}

}  // extern "C"
