/*
 * Builds the first-start settings on a value-initialised record, so what is not assigned here,
 * such as both log file names and the other item flags, stays empty or zero.
 */
#include "automation/DataLogSettings.h"

#include "platform/core/FixedText.h"

DataLogSettings DataLogSettings::Defaults() {
    DataLogSettings d{};
    d.Enable = 0;
    d.FilenameFormat = 0;
    d.OverwriteFlag = 1;
    d.IncludeHeaderFlag = 1;
    d.IncludeTimeStampFlag = 1;
    SetFixedText(d.LogViewerProgram, "Notepad.exe");
    for (DataLogChannelSettings& c : d.Channels) {
        c.Enable = 0;
        c.IntervalFlag = 0;
        c.IntervalSecs = 0.0f;
        c.bResetAverage = 0;
        c.bResetPeakHold = 0;
        c.bApplyThreshold = 0;
        // Type and level are filled in although bApplyThreshold is 0.
        c.ThresholdType = 1;
        c.ThresholdLevel = 80.0f;
    }
    d.Channels[0].Items[1] = 1;  // the left channel logs item 1; the right one nothing
    return d;
}
