#pragma once
// The phase scope's options, kept in CMainFrame; saved in [PhaseScope]. The fields after the
// grid colour are not saved; the configuration reader resets them.
#include <cstdint>

struct PhaseScopeSettings {
    int16_t DisplayFormat = 0;  // 0 stereo image, 1 left x against right y, 2 right x against left y
    uint32_t BackgroundColor = 0;
    uint32_t LineColor = 0;
    uint32_t GridColor = 0;
    int16_t Reserved0 = 0;
    int16_t Reserved1 = 0;
    uint8_t ReservedFlag = 0;
    float ReservedScale0 = 0.0f;
    float ReservedScale1 = 0.0f;

    // The first-start values: a stereo image, yellow on black with a silver grid.
    static PhaseScopeSettings Defaults();

    bool operator==(const PhaseScopeSettings&) const = default;
};

// The unsaved fields as the frame's constructor sets them, and as every configuration read
// leaves them: 0, 6, 1, 100 and 100.
inline void ResetPhaseScopeUnsavedMembers(PhaseScopeSettings& s) {
    s.Reserved0 = 0;
    s.Reserved1 = 6;
    s.ReservedFlag = 1;
    s.ReservedScale0 = 100.0f;
    s.ReservedScale1 = 100.0f;
}

inline PhaseScopeSettings PhaseScopeSettings::Defaults() {
    PhaseScopeSettings s{};
    s.LineColor = 65535;
    s.BackgroundColor = 0;
    s.GridColor = 12632256;
    s.DisplayFormat = 0;
    ResetPhaseScopeUnsavedMembers(s);
    return s;
}
