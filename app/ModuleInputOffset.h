#pragma once
// The DC offset of one input of the DAQ module, from the register that holds it. A register
// that could not be read, the value −1 (nothing stored) and any value whose magnitude is 83887
// or more (2^23 / 100, rounded up: beyond one per cent of the 24-bit range) count as 0.
inline int ModuleInputOffset(bool read, int value) {
    if (!read || value == -1) return 0;
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    return magnitude >= 83887 ? 0 : value;
}
