#pragma once
// The calls of IQuorvia_KV as the bus carries them: every method by name, with the signature of
// its in values and of its reply (the HRESULT as an int32 first, then every out value), and the
// call itself, which takes bus values, calls the object and gives the reply. Built from
// QuorviaKvMethods.def, so the order, the types and the interface description cannot drift
// apart. Pure code; the caller's thread.
//
// Marshalling rules: a float comes as a double and is used exactly; a finite double beyond the
// float range gives E_INVALIDARG without a call. Texts in are the method's bytes as they stand.
// Every out starts at 0 or empty; a text out that is not UTF-8 goes as Latin-1; an array goes
// only when the method returned S_OK. The method gives texts and arrays made by NewAxnString and
// NewAxnArray; the call frees them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/client/IQuorvia_KV.h"
#include "platform/core/BusValue.h"

inline constexpr const char* kAxnInterface = "org.quorvia_kv.Quorvex.IQuorvia_KV";

struct AxnMethod {
    int position;  // 1 to 180, after QueryInterface, AddRef and Release
    const char* name;
    std::string inSignature;     // e.g. "ids"
    std::string replySignature;  // "i" and the outs, e.g. "id"
    // Calls the method. `in` must hold values of inSignature's types (else E_INVALIDARG without
    // a call); `reply` gets the HRESULT and the outs. Returns the HRESULT.
    quorvia_kv::HRESULT (*call)(quorvia_kv::IQuorvia_KV& object, const std::vector<platform::BusValue>& in,
                                std::vector<platform::BusValue>& reply);
};

// The 180 methods in interface order.
const std::vector<AxnMethod>& AxnMethods();
// null for a name that is none of them.
const AxnMethod* FindAxnMethod(std::string_view name);

// The introspection text of the interface (an <interface> element with its methods).
std::string AxnInterfaceXml();

// Whether one reply can carry `arrays` arrays of `count` elements each: the bus sends each
// element as an 8-byte double, and refuses an array over 64 MiB or a message over 128 MiB (4 KiB
// kept for the rest of the reply). Above 8,388,352 elements for two arrays, 5,592,234 for three.
bool AxnArraysFitReply(int64_t count, int arrays);

// An array of `count` zeroed floats for a method's out, lower bound 0; null when it cannot be had.
QuorviaKvArray* NewAxnArray(int32_t count);
void DeleteAxnArray(QuorviaKvArray* array);
// A copy of `text` for a method's text out; null when it cannot be had.
char* NewAxnString(std::string_view text);
