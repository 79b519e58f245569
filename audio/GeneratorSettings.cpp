/*
 * Builds the first-start settings: one channel's signals are set up once, then used for both
 * channels.
 */
#include "audio/GeneratorSettings.h"

#include "audio/MultitoneKeys.h"
#include "platform/core/FixedText.h"

GeneratorChannelSettings GeneratorChannelSettings::Defaults() {
    // Zeroes everything first, so fields not assigned below, such as the user-defined file name,
    // start empty.
    GeneratorChannelSettings c{};
    c.SigType = 3;
    // Brace lists fill members in declaration order, so reordering a struct's members changes
    // these values' meaning. Here: pink noise, 1000 ms of every 2000 ms.
    c.NoiseBurst = {1, 1000, 2000};
    c.FreqSweep = {1000.0f, 2000.0f, 10000, 1, 0, 0};
    c.FreqStep.FStartHz = 20.0f;
    c.FreqStep.FStopHz = 22000.0f;
    c.FreqStep.StepSize = 1000.0f;
    c.FreqStep.OctaveNumber = 3;
    c.FreqStep.DwellTimeMSec = 1000;
    c.FreqStep.StepType = 1;
    c.FreqStep.SingleStepFlag = 0;
    c.FreqStep.ReturnStepFlag = 0;
    c.LevelSweep.StartDB = -20.0f;
    c.LevelSweep.StopDB = 0.0f;
    c.LevelSweep.FreqHz = 1000.0f;
    c.LevelSweep.TimeMSec = 10000;
    c.Tones = DefaultMultitoneSettings();
    c.ToneBurst = {1000, 1000, 2000};
    c.IMD = {0, 100.0f, 5000.0f, 4.0f};
    // 200 µs wide every 10000 µs, repeating.
    c.Pulse = {200, 10000, 0};
    c.Sawtooth = {1, 1000.0f};
    c.Triangular.FreqHz = 1000.0f;
    c.Square = {2000.0f, 50};
    c.UserDefined.RepeatFlag = 1;
    SetFixedText(c.DTMF.KeyString, "1234567890*#ABCD");
    c.DTMF.PulseWidthMsec = 100;
    c.DTMF.PulseSpacingMsec = 100;
    c.DTMF.TwistDB = 3.0f;
    c.DTMF.RepeatFlag = 0;
    return c;
}

GeneratorSettings GeneratorSettings::Defaults() {
    GeneratorSettings g{};
    g.OutputLevel = -6.0f;
    g.OutputLevelR = -6.0f;
    g.OutputUnits = 0;
    g.FSOption = 1;
    g.FSVoltage = 1.0f;
    g.Left = GeneratorChannelSettings::Defaults();
    // Must follow the assignment of Left; it copies by value, so later edits stay separate.
    g.Right = g.Left;
    g.LockSignalGeneratorChannels = 0;
    return g;
}
