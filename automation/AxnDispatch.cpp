/*
 * Carries calls between bus values and the C++ methods of IQuorvia_KV. For each method, Caller
 * makes one Slot per parameter and runs through them three times: to take the in values, to pass
 * the arguments, and to give the out values. QuorviaKvMethods.def is included several times, each
 * time with another meaning of QUORVIA_KV_METHOD, so type checks, method table and interface text
 * all come from one list. The helpers at the end allocate the arrays and texts that methods hand
 * out and the slots free.
 */
#include "automation/AxnDispatch.h"

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "automation/QuorviaKvMethodMacros.h"
#include "platform/core/ConfigNumbers.h"
#include "wavedata/MetadataText.h"

using platform::BusValue;
using quorvia_kv::HRESULT;
using quorvia_kv::IQuorvia_KV;

// The header's class has exactly the .def's methods, with the .def's types, in its order (the
// order is checked by the table below being built in .def order from member pointers and by the
// layout test of the client library).
#define QUORVIA_KV_METHOD(position, name, count, ...)                                                               \
    static_assert(                                                                                                  \
        std::is_same_v<decltype(&IQuorvia_KV::name), HRESULT (IQuorvia_KV::*)(QUORVIA_KV_MAP(                       \
                                                         QUORVIA_KV_CTYPE, QUORVIA_KV_COMMA, count, __VA_ARGS__))>, \
        #name " differs between IQuorvia_KV.h and QuorviaKvMethods.def");
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD

namespace {

// One parameter of a call: where its in value is taken from and its out value kept.
template <class T>
struct Slot;

// Moves next on even when the value is missing or of another type, so that Caller can compare the
// final count with the number of values sent. ok is only ever cleared, so one bad value spoils the
// call whatever follows. Types must match exactly: an int32 is not accepted for an int16.
template <class T>
const T* TakeIn(const std::vector<BusValue>& in, std::size_t& next, bool& ok) {
    const T* value = next < in.size() ? std::get_if<T>(&in[next]) : nullptr;
    ++next;
    if (!value) ok = false;
    return value;
}

template <class Integer>
struct IntegerSlot {
    Integer value = 0;
    void Take(const std::vector<BusValue>& in, std::size_t& next, bool& ok) {
        if (const Integer* v = TakeIn<Integer>(in, next, ok)) value = *v;
    }
    Integer Arg() const { return value; }
    void Give(std::vector<BusValue>&, HRESULT) {}
};
template <>
struct Slot<int32_t> : IntegerSlot<int32_t> {};
template <>
struct Slot<int16_t> : IntegerSlot<int16_t> {};

template <>
struct Slot<float> {
    float value = 0;
    void Take(const std::vector<BusValue>& in, std::size_t& next, bool& ok) {
        const double* v = TakeIn<double>(in, next, ok);
        if (!v) return;
        // No method has a meaning for NaN or an infinity, and a value beyond FLT_MAX is no float:
        // all of them are refused here, the same for every method.
        if (!IsFloatNumber(*v)) {
            ok = false;
            return;
        }
        // The range test must come before this cast, since converting a double outside the float
        // range is undefined behaviour.
        value = static_cast<float>(*v);
    }
    float Arg() const { return value; }
    void Give(std::vector<BusValue>&, HRESULT) {}
};

template <>
struct Slot<const char*> {
    const char* value = "";
    void Take(const std::vector<BusValue>& in, std::size_t& next, bool& ok) {
        // Points into the string held by the call's in values, without a copy, so it is good only
        // while those values live.
        if (const std::string* v = TakeIn<std::string>(in, next, ok)) value = v->c_str();
    }
    const char* Arg() const { return value; }
    void Give(std::vector<BusValue>&, HRESULT) {}
};

// Stored is the type the method writes through its pointer and Sent the type the bus carries, so a
// float goes out as a double. Take leaves next alone, because an out parameter uses up no in
// value.
template <class Stored, class Sent>
struct OutSlot {
    Stored value = 0;
    void Take(const std::vector<BusValue>&, std::size_t&, bool&) {}
    Stored* Arg() { return &value; }
    // Given whatever the HRESULT, so the reply keeps the shape its signature promises.
    void Give(std::vector<BusValue>& reply, HRESULT) { reply.emplace_back(Sent(value)); }
};
template <>
struct Slot<int32_t*> : OutSlot<int32_t, int32_t> {};
template <>
struct Slot<int16_t*> : OutSlot<int16_t, int16_t> {};
template <>
struct Slot<float*> : OutSlot<float, double> {};

template <>
struct Slot<char**> {
    char* value = nullptr;
    void Take(const std::vector<BusValue>&, std::size_t&, bool&) {}
    char** Arg() { return &value; }
    void Give(std::vector<BusValue>& reply, HRESULT) {
        const std::string_view bytes = value ? std::string_view(value) : std::string_view();
        // Bus strings must be valid UTF-8, so other bytes are converted rather than sent as they
        // are. A null text goes as an empty one.
        reply.emplace_back(IsValidUtf8(bytes) ? std::string(bytes) : Latin1AsUtf8(bytes));
        std::free(value);
        // Keeps the destructor from freeing the same text again; the destructor is there for a
        // slot whose Give was not reached.
        value = nullptr;
    }
    static std::string Latin1AsUtf8(std::string_view bytes) {
        std::string text;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                text += c;
            } else {
                // A byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
                // 0xA9, which is the UTF-8 form of U+00E9.
                text += static_cast<char>(0xC0 | (byte >> 6));
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return text;
    }
    ~Slot() { std::free(value); }
};

template <>
struct Slot<QuorviaKvArray**> {
    QuorviaKvArray* value = nullptr;
    void Take(const std::vector<BusValue>&, std::size_t&, bool&) {}
    QuorviaKvArray** Arg() { return &value; }
    void Give(std::vector<BusValue>& reply, HRESULT hr) {
        std::vector<double> values;
        // After any result but S_OK an empty array is sent, so the reply still matches its
        // signature. The method's array is freed in either case.
        if (hr == quorvia_kv::S_OK && value && value->count > 0 && value->data)
            values.assign(value->data, value->data + value->count);
        reply.emplace_back(std::move(values));
        DeleteAxnArray(value);
        value = nullptr;
    }
    ~Slot() { DeleteAxnArray(value); }
};

template <auto Member>
struct Caller;

template <class... A, HRESULT (IQuorvia_KV::*Member)(A...)>
struct Caller<Member> {
    static HRESULT Call(IQuorvia_KV& object, const std::vector<BusValue>& in, std::vector<BusValue>& reply) {
        std::tuple<Slot<A>...> slots;
        std::size_t next = 0;
        bool ok = true;
        // The comma fold runs from left to right, so the slots take their values in parameter
        // order.
        std::apply([&](auto&... s) { (s.Take(in, next, ok), ...); }, slots);
        // Catches surplus values: three sent for two in parameters leave next at 2. With one sent
        // for two, TakeIn has already cleared ok.
        if (next != in.size()) ok = false;
        const HRESULT hr =
            ok ? std::apply([&](auto&... s) { return (object.*Member)(s.Arg()...); }, slots) : quorvia_kv::E_INVALIDARG;
        reply.clear();
        reply.emplace_back(int32_t(hr));
        // Also runs when the method was not called; the slots then give their starting values, so
        // a refused call still has a complete reply.
        std::apply([&](auto&... s) { (s.Give(reply, hr), ...); }, slots);
        return hr;
    }
};

// "" for an empty expansion, else the concatenated pieces.
std::string Signature(std::initializer_list<const char*> pieces) {
    std::string text;
    for (const char* p : pieces) text += p;
    return text;
}

// The direction is pasted onto the macro's name, so a parameter expands to its type and a comma in
// the list it belongs to, and to nothing in the other.
#define QUORVIA_KV_IN_TYPE(d, t, n) QUORVIA_KV_IN_TYPE_##d(t)
#define QUORVIA_KV_IN_TYPE_IN(t) QUORVIA_KV_BUSTYPE_##t,
#define QUORVIA_KV_IN_TYPE_OUT(t)
#define QUORVIA_KV_OUT_TYPE(d, t, n) QUORVIA_KV_OUT_TYPE_##d(t)
#define QUORVIA_KV_OUT_TYPE_IN(t)
#define QUORVIA_KV_OUT_TYPE_OUT(t) QUORVIA_KV_BUSTYPE_##t,

std::vector<AxnMethod> BuildMethods() {
    std::vector<AxnMethod> methods;
// The closing "" follows the last comma and keeps the list from being empty when a method has no
// such parameters. An int32 and a float in with one float out give {"i", "d", ""} = "id" for the
// call and {"i", "d", ""} = "id" for the reply.
#define QUORVIA_KV_METHOD(position, name, count, ...)                                                                 \
    methods.push_back(                                                                                                \
        {position, #name, Signature({QUORVIA_KV_MAP(QUORVIA_KV_IN_TYPE, QUORVIA_KV_NOTHING, count, __VA_ARGS__) ""}), \
         Signature({"i", QUORVIA_KV_MAP(QUORVIA_KV_OUT_TYPE, QUORVIA_KV_NOTHING, count, __VA_ARGS__) ""}),            \
         &Caller<&IQuorvia_KV::name>::Call});
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
    return methods;
}

struct XmlArg {
    const char* name;
    const char* type;
    const char* direction;
};

#define QUORVIA_KV_XML_ARG(d, t, n) XmlArg{#n, QUORVIA_KV_BUSTYPE_##t, QUORVIA_KV_DIRECTION_##d},

}  // namespace

const std::vector<AxnMethod>& AxnMethods() {
    // Built on the first call and not changed afterwards, so the pointers FindAxnMethod returns
    // stay valid.
    static const std::vector<AxnMethod> methods = BuildMethods();
    return methods;
}

const AxnMethod* FindAxnMethod(std::string_view name) {
    for (const AxnMethod& m : AxnMethods())
        if (name == m.name) return &m;
    return nullptr;
}

std::string AxnInterfaceXml() {
    // Names go in without XML escaping, which C++ identifiers do not need.
    std::string xml = std::string("  <interface name=\"") + kAxnInterface + "\">\n";
    auto method = [&xml](const char* name, std::initializer_list<XmlArg> args) {
        xml += std::string("    <method name=\"") + name + "\">\n";
        xml += "      <arg name=\"hr\" type=\"i\" direction=\"out\"/>\n";
        // The bus gives in values in call order and out values in reply order, so the hr comes
        // first among the outs.
        for (const XmlArg& a : args)
            xml += std::string("      <arg name=\"") + a.name + "\" type=\"" + a.type + "\" direction=\"" +
                   a.direction + "\"/>\n";
        xml += "    </method>\n";
    };
#define QUORVIA_KV_METHOD(position, name, count, ...) \
    method(#name, {QUORVIA_KV_MAP(QUORVIA_KV_XML_ARG, QUORVIA_KV_NOTHING, count, __VA_ARGS__)});
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD
    xml += "  </interface>\n";
    return xml;
}

bool AxnArraysFitReply(int64_t count, int arrays) {
    constexpr int64_t kArrayBytesMost = int64_t(64) << 20;
    constexpr int64_t kMessageBytesMost = int64_t(128) << 20;
    constexpr int64_t kReplyRestBytes = 4096;
    constexpr int64_t kElementBytes = 8;
    // For one array this limit decides: 67,108,864 / 8 = 8,388,608 elements. It also bounds count
    // before the multiplication below, which therefore cannot overflow an int64.
    if (count < 0 || arrays < 1 || count > kArrayBytesMost / kElementBytes) return false;
    return count * kElementBytes * arrays + kReplyRestBytes <= kMessageBytesMost;
}

// A count of 0 gives a real array whose data is null, which is not the same as the null returned
// on failure.
QuorviaKvArray* NewAxnArray(int32_t count) {
    if (count < 0) return nullptr;
    auto* array = static_cast<QuorviaKvArray*>(std::calloc(1, sizeof(QuorviaKvArray)));
    if (!array) return nullptr;
    array->count = count;
    if (count > 0) {
        array->data = static_cast<float*>(std::calloc(static_cast<std::size_t>(count), sizeof(float)));
        // The header is freed when the elements cannot be had, so the caller gets a whole array or
        // none.
        if (!array->data) {
            std::free(array);
            return nullptr;
        }
    }
    return array;
}

// Takes null, and an array without data, since free ignores a null pointer. The memory must come
// from the calloc family, as in NewAxnArray.
void DeleteAxnArray(QuorviaKvArray* array) {
    if (!array) return;
    std::free(array->data);
    std::free(array);
}

char* NewAxnString(std::string_view text) {
    // Uses malloc because the text slot releases it with free. The extra byte is for the closing
    // zero, so an empty text still gets a valid string.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return nullptr;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());  // an empty view may have no data
    copy[text.size()] = '\0';
    return copy;
}
