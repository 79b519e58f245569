#pragma once
// One argument or result of a call on the session bus, in the types the analyzer's automation
// interface uses: int32 (i), int16 (n), double (d), a UTF-8 text (s) and an array of doubles (ad).
// Pure code; the bus servers convert the bus's own values to and from these.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using BusValue = std::variant<int32_t, int16_t, double, std::string, std::vector<double>>;

}  // namespace platform
