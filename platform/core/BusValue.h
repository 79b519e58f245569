#pragma once
// One argument or result of a call on the session bus, in the types the analyzer's automation
// interface uses: int32 (i), int16 (n), double (d), a UTF-8 text (s), an array of doubles (ad) and a
// truth value (b). An object path (o) travels as its text.
// Pure code; the bus servers convert the bus's own values to and from these.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using BusValue = std::variant<int32_t, int16_t, double, std::string, std::vector<double>, bool>;

}  // namespace platform

namespace platform {

// A method call that a bus server hands to its handler.
struct BusCall {
    std::string sender;  // the caller's unique name
    std::string path;
    std::string interface;  // may be empty: the caller named none
    std::string member;
    std::string signature;  // of args
    std::vector<BusValue> args;
};

// The handler's answer: values of `signature` ("o" values as their text), or the bus error
// `error` (a full error name) with its text.
struct BusReply {
    std::string signature;
    std::vector<BusValue> values;
    std::string error;
    std::string errorText;
};

}  // namespace platform
