#pragma once
// The exception that the library's file stream and output sinks raise inside the library
// ("Stream error", "Output device failure"). The exported functions catch it and turn it into
// the player's last error code; it never leaves the library.
#include <stdexcept>

class TMp3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
