#pragma once
// The pure half of the generator's output level dialog (CSigGenOutputLevelDlg): its control ids,
// the values it edits (a copy of the first five fields of GeneratorSettings), the adjustment for
// the DAQ module as output, what the controls show, the units each full-scale choice offers, and
// the checks of OK. Pure code; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/GeneratorSettings.h"
#include "platform/core/DialogForm.h"

struct OutputLevelIds {
    enum : int {
        kDialog = 182,
        kHelpContext = 600,
        kLevelLeft = 2222,
        kLevelRight = 2223,
        kUnits = 2224,
        kFullScaleUnknown = 2225,
        kFullScaleKnown = 2226,
        kFullScale = 2227,
        kFullScaleGroup = 2288
    };
};

struct OutputLevelValues {
    float OutputLevel = 0.0f;
    float OutputLevelR = 0.0f;
    int32_t OutputUnits = 0;
    int16_t FSOption = 0;  // 1: the full-scale voltage is unknown
    float FSVoltage = 0.0f;

    static OutputLevelValues Of(const GeneratorSettings& settings);
    void StoreInto(GeneratorSettings& settings) const;
    bool operator==(const OutputLevelValues&) const = default;
};

class OutputLevelForm {
public:
    // The module's full scale is 1 V: dB FS becomes dBV and percent becomes volts, with levels
    // above full scale lowered to it.
    static void AdjustForModule(OutputLevelValues& values);

    // The levels and the full scale as "%6.6f"; "I don't know" checked for FSOption 1 unless the
    // output is the module, else "Level (Volts RMS)"; the units list as UnitsItems offers it.
    static DialogForm Fill(const OutputLevelValues& values, bool module);
    // The units the list offers: dB FS and percent while the full scale is unknown; with a known
    // full scale all seven, or the five absolute ones for the module.
    static std::vector<int> UnitsItems(bool fullScaleKnown, bool module);
    // The item of `items` equal to `units`, else the first.
    static int SelectUnits(const std::vector<int>& items, int units);
    // The text both level edits take when the units are chosen: "100.0" for percent and
    // millivolts, "1.0" for volts, "0.0" for the dB units.
    static const char* StartingLevel(int units);

    // OK: the full-scale choice and the units, then both levels and the full scale (each read
    // into 20 characters) are checked; "" and `values` replaced when they pass, else the
    // message (shown without an icon) and `values` unchanged.
    static std::string Store(const DialogForm& form, OutputLevelValues& values);
};
