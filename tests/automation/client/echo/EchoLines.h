#pragma once
// The line protocol between the client transport test and its echo server, a process of its own
// (so that the client library and the bus server never share one process). The test writes one
// command a line to the server's standard input; the server answers each with one line on its
// standard output:
//   result N | integers N... | floats F... | texts S... | arrays A...   what the echo answers: "ok"
//   clear          forgets the calls recorded so far: "ok"
//   calls          the calls recorded: a token "c<position>" a call, each followed by its in values
//   made           whether the echo object has been made: "1" or "0"
//   live           the automation objects alive
//   drop-client    tells the server that its object's client left the bus: "ok"
//   stop, start    ends, and starts again, the bus server (its connection and its objects): "ok"
//   finish         stop, and the factory released: the automation objects still alive
// Integers go in decimal; floats, texts and arrays as the hex of their bytes, so that every bit
// arrives (the sign of zero, denormals, any text byte): a float as 8 digits, a text as "s" and
// its bytes (ValueToken), an array as "a" and its floats' bytes. An unknown or malformed command
// answers "error ...".
// Header-only, shared by both sides.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/BusValue.h"

namespace axn_echo {

inline std::string Hex(const void* data, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The bytes of `hex`; false when it is not whole hex pairs.
inline bool FromHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += char(high * 16 + low);
    }
    return true;
}

// The bytes of `hex` as values of T (floats, doubles); false when they do not fill them exactly.
template <class T>
bool FromHexValues(std::string_view hex, std::vector<T>& values) {
    std::string bytes;
    if (!FromHex(hex, bytes) || bytes.size() % sizeof(T) != 0) return false;
    values.resize(bytes.size() / sizeof(T));
    if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    return true;
}

inline std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) tokens.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return tokens;
}

// One in value of a recorded call: "i" int32, "n" int16 (decimal), "d" double, "s" text (hex).
inline std::string ValueToken(const platform::BusValue& value) {
    if (const auto* v = std::get_if<int32_t>(&value)) return "i" + std::to_string(*v);
    if (const auto* v = std::get_if<int16_t>(&value)) return "n" + std::to_string(*v);
    if (const auto* v = std::get_if<double>(&value)) return "d" + Hex(v, sizeof(*v));
    if (const auto* v = std::get_if<std::string>(&value)) return "s" + Hex(v->data(), v->size());
    return "?";
}

inline bool TokenValue(std::string_view token, platform::BusValue& value) {
    if (token.empty()) return false;
    const std::string rest(token.substr(1));
    switch (token[0]) {
    case 'i':
    case 'n': {
        char* end = nullptr;
        const long number = std::strtol(rest.c_str(), &end, 10);
        if (rest.empty() || *end != '\0') return false;
        if (token[0] == 'i')
            value = int32_t(number);
        else
            value = int16_t(number);
        return true;
    }
    case 'd': {
        std::vector<double> d;
        if (!FromHexValues(rest, d) || d.size() != 1) return false;
        value = d[0];
        return true;
    }
    case 's': {
        std::string text;
        if (!FromHex(rest, text)) return false;
        value = text;
        return true;
    }
    default: return false;
    }
}

}  // namespace axn_echo
