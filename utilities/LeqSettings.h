#pragma once
// The Leq viewer's options, kept in CMainFrame; saved in [LEQ]. The six groups, in order, are
// LeqT, Leq, Lsel, Lpk, "Lmax, Lmin" and "L10, L50, L90".
#include <cstdint>

struct LeqSettings {
    int32_t LeqT_RefTimeSec = 0;  // the T of LeqT
    int16_t LeqT_Weight = 0;      // weightings: 0 flat, 1 A, 2 B, 3 C
    int16_t Leq_Weight = 0;
    int16_t Lsel_Weight = 0;
    int16_t Lpk_Weight = 0;
    int16_t Lmaxmin_Weight = 0;
    int16_t Lstats_Weight = 0;
    int16_t LeqT_Avg = 0;  // averaging speeds: 0 off, 1 fast, 2 medium, 3 slow, 4 forever
    int16_t Leq_Avg = 0;
    int16_t Lsel_Avg = 0;
    int16_t Lpk_Avg = 0;  // always 0
    int16_t Lmaxmin_Avg = 0;
    int16_t Lstats_Avg = 0;
    float UpdateIntervalSec = 0.0f;
    int16_t RecalculationMode = 0;  // 0 every interval, 1 only when the analyzer stops

    // The first-start values.
    static LeqSettings Defaults();

    bool operator==(const LeqSettings&) const = default;
};
