/*
 * Fills the first-start record from an all-zero one, so alerts start switched off and with no
 * digital output, although the beep is already chosen.
 */
#include "utilities/AlertChannelSettings.h"

#include "platform/core/FixedText.h"

AlertChannelSettings AlertChannelSettings::Defaults() {
    AlertChannelSettings a{};
    a.AlertType = 1;
    a.AlertThresholdLevel = 50.0f;
    a.AlertThresholdDurationSec = 2.0f;
    a.AlarmDurationSec = 4.0f;
    SetFixedText(a.MessageOff, "Signal is below threshold");
    SetFixedText(a.MessageOn, "ALERT - signal exceeds threshold!");
    a.EnableBeep = 1;
    return a;
}
