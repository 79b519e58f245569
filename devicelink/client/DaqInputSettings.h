#pragma once
// The module's input settings as the programs hold them, and their form in the module's
// configuration word, with the write and read that both programs' module classes use.
// Pure code: the configuration word is reached through the functions the caller gives (the
// library's GetPIN and SetPIN, bound however the program binds them).
#include <cstdint>

namespace devicelink {

// Input gain (1, 4, 16 or 64) and the transducer power (4 mA for IEPE sensors) of each channel.
// Passed by value as one 32-bit word: gain in bits 0 to 15, left flag in 16 to 23, right in 24 to 31.
struct DaqInputSettings {
    uint16_t InputGain = 1;
    uint8_t LeftPower = 0;
    uint8_t RightPower = 0;
};

uint32_t PackDaqInputSettings(const DaqInputSettings& settings);
DaqInputSettings UnpackDaqInputSettings(uint32_t word);

// The configuration word for `settings` over the word read from the module: bits 2 to 7 kept,
// each channel's power nibble 0x5 (on) or 0x1 (off), the range code of the gain in bits 0
// and 1 (a gain other than 1, 4, 16 or 64 keeps the code read).
uint16_t ConfigWordForSettings(uint16_t readWord, const DaqInputSettings& settings);

// The settings a configuration word gives, starting from `current`: the gain from the range
// code; a channel's power only where its nibble is 0x5 (on) or 0x1 (off).
DaqInputSettings SettingsFromConfigWord(uint16_t word, const DaqInputSettings& current);

struct ConfigWordAccess {
    uint16_t (*getPin)();  // the configuration word; failure leaves a last error
    int (*setPin)(uint16_t mask, uint16_t word);
    uint32_t (*lastError)();
};

// How far a write of the settings came.
enum class ConfigWordWrite {
    ReadFailed,   // the first read failed: nothing was sent
    NotSent,      // the module refused the new word
    NotVerified,  // the word read back differs from the one sent
    Verified,     // the module holds the word sent
};

// Reads the word, writes the new one and reads it back. A failed first read fails the write
// without sending anything.
ConfigWordWrite WriteDaqInputSettingsStep(const ConfigWordAccess& access, const DaqInputSettings& settings);

// True when the module holds the word sent (WriteDaqInputSettingsStep gave Verified).
bool WriteDaqInputSettings(const ConfigWordAccess& access, const DaqInputSettings& settings);

// Reads the word into `settings`; false (settings unchanged) when the read failed.
bool ReadDaqInputSettings(const ConfigWordAccess& access, DaqInputSettings& settings);

}  // namespace devicelink
