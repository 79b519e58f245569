/*
 * Builds the first-start record; fields not assigned here stay zero, so flags start off.
 */
#include "app/RunControlSettings.h"

RunControlSettings RunControlSettings::Defaults() {
    RunControlSettings r{};
    r.Mode = kRunUntilStop;
    r.LimitFFT = 500;
    r.LimitSeconds = 10.0f;
    r.RunDelaySeconds = 2.0f;
    r.UpdateIntervalMilliseconds = 100;
    return r;
}
