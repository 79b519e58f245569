/*
 * Supplies the first-start options: A weighting for all six groups, slow averaging for the first
 * three, a one-hour reference time.
 */
#include "utilities/LeqSettings.h"

LeqSettings LeqSettings::Defaults() {
    LeqSettings l{};
    l.LeqT_RefTimeSec = 3600;
    l.LeqT_Weight = l.Leq_Weight = l.Lsel_Weight = 1;
    l.Lpk_Weight = l.Lmaxmin_Weight = l.Lstats_Weight = 1;
    l.LeqT_Avg = l.Leq_Avg = l.Lsel_Avg = 3;
    l.Lpk_Avg = 0;
    l.Lmaxmin_Avg = l.Lstats_Avg = 1;
    l.UpdateIntervalSec = 1.0f;
    l.RecalculationMode = 0;
    return l;
}
