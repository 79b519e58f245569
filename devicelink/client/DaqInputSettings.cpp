/*
 * Translates input settings to and from the module's configuration word and carries them over the
 * caller's access functions. Writing is a read, modify, write and read back, so bits the settings
 * do not cover survive and the result can be compared. Reading overlays the word on the settings
 * the caller already holds.
 */
#include "devicelink/client/DaqInputSettings.h"

namespace devicelink {

namespace {

constexpr uint16_t kPowerOn = 0x5;
constexpr uint16_t kPowerOff = 0x1;

int RangeCode(uint16_t gain) {
    switch (gain) {
    case 1: return 0;
    case 4: return 1;
    case 16: return 2;
    case 64: return 3;
    default: return -1;
    }
}

// Any other nibble leaves the flag as it was.
void ApplyPower(uint16_t nibble, uint8_t& power) {
    if (nibble == kPowerOn)
        power = 1;
    else if (nibble == kPowerOff)
        power = 0;
}

}  // namespace

uint32_t PackDaqInputSettings(const DaqInputSettings& s) {
    return uint32_t(s.InputGain) | (uint32_t(s.LeftPower) << 16) | (uint32_t(s.RightPower) << 24);
}

DaqInputSettings UnpackDaqInputSettings(uint32_t word) {
    DaqInputSettings s;
    s.InputGain = static_cast<uint16_t>(word);
    s.LeftPower = static_cast<uint8_t>(word >> 16);
    s.RightPower = static_cast<uint8_t>(word >> 24);
    return s;
}

uint16_t ConfigWordForSettings(uint16_t readWord, const DaqInputSettings& settings) {
    // Clears both power nibbles, so old bits cannot mix with the new ones. Example: 0x11A7 with
    // gain 16, left on and right off becomes 0x00A7, 0x05A7, 0x15A7 and, with range code 2,
    // 0x15A6.
    uint16_t word = readWord & 0x00FF;
    word |= (settings.LeftPower ? kPowerOn : kPowerOff) << 8;
    word |= (settings.RightPower ? kPowerOn : kPowerOff) << 12;
    int code = RangeCode(settings.InputGain);
    if (code >= 0) word = static_cast<uint16_t>((word & ~0x3) | code);
    return word;
}

DaqInputSettings SettingsFromConfigWord(uint16_t word, const DaqInputSettings& current) {
    static const uint16_t kGains[4] = {1, 4, 16, 64};
    DaqInputSettings s = current;
    s.InputGain = kGains[word & 3];
    ApplyPower((word >> 8) & 0xF, s.LeftPower);
    ApplyPower((word >> 12) & 0xF, s.RightPower);
    return s;
}

ConfigWordWrite WriteDaqInputSettingsStep(const ConfigWordAccess& access, const DaqInputSettings& settings) {
    uint16_t read = access.getPin();
    // Any 16-bit value can be a real word, so only the last error tells a failed read, and it is
    // asked for before another call is made.
    if (access.lastError() != 0) return ConfigWordWrite::ReadFailed;
    uint16_t word = ConfigWordForSettings(read, settings);
    if (!access.setPin(0xFFFF, word)) return ConfigWordWrite::NotSent;
    uint16_t back = access.getPin();
    // A failed read back also counts as NotVerified, even though the word was sent.
    return access.lastError() == 0 && back == word ? ConfigWordWrite::Verified : ConfigWordWrite::NotVerified;
}

bool WriteDaqInputSettings(const ConfigWordAccess& access, const DaqInputSettings& settings) {
    return WriteDaqInputSettingsStep(access, settings) == ConfigWordWrite::Verified;
}

bool ReadDaqInputSettings(const ConfigWordAccess& access, DaqInputSettings& settings) {
    uint16_t word = access.getPin();
    if (access.lastError() != 0) return false;
    settings = SettingsFromConfigWord(word, settings);
    return true;
}

}  // namespace devicelink
