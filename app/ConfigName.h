#pragma once
// A section or key name of the configuration file put together in place from fixed parts and
// numbers ("MarkerEnable" + ConfigName(3)), so that visiting a key copies nothing to the heap.
// Every name the file has is short: one longer than kCapacity characters stops the program, a
// fault of the code that names it, which any write of a configuration meets. Pure code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/ConfigFileCoverage.h"

// Copies `text` to `out` and returns the end of the copy: eight characters at a time, then one
// by one. Names and values are short, and a copy of a variable length is a call that a
// sanitizing build checks at length.
CONFIG_NO_FUZZ_COVERAGE inline char* CopyConfigText(char* out, std::string_view text) {
    const char* in = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, in += 8, out += 8) {
        uint64_t word;
        std::memcpy(&word, in, 8);
        std::memcpy(out, &word, 8);
    }
    for (; left > 0; --left) *out++ = *in++;
    return out;
}

class ConfigName {
public:
    static constexpr std::size_t kCapacity = 47;

    ConfigName(std::string_view text) { Append(text); }  // NOLINT: a name converts from its text
    // The number's decimal digits, as std::to_string writes them.
    CONFIG_NO_FUZZ_COVERAGE explicit ConfigName(int64_t number) {
        char digits[20];  // from the last; 2^63 has 19
        uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0) m_Text[m_Size++] = '-';
        while (count > 0) m_Text[m_Size++] = digits[--count];
        m_Text[m_Size] = '\0';
    }

    operator std::string_view() const { return {m_Text, m_Size}; }  // NOLINT: used as its text
    const char* c_str() const { return m_Text; }

    friend ConfigName operator+(ConfigName name, std::string_view tail) {
        name.Append(tail);
        return name;
    }
    friend ConfigName operator+(std::string_view head, const ConfigName& name) {
        ConfigName joined(head);
        joined.Append(name);
        return joined;
    }

private:
    CONFIG_NO_FUZZ_COVERAGE void Append(std::string_view text) {
        if (text.size() > kCapacity - m_Size) {
            std::fprintf(stderr, "a configuration name is longer than %zu characters\n", kCapacity);
            std::abort();
        }
        CopyConfigText(m_Text + m_Size, text);
        m_Size += text.size();
        m_Text[m_Size] = '\0';
    }

    char m_Text[kCapacity + 1];
    std::size_t m_Size = 0;
};
