/*
 * Carries the level settings between GeneratorSettings and the dialog's controls. Of copies them
 * out, AdjustForModule converts full-scale units to absolute ones, Fill turns the values into
 * control contents, and Store parses and checks the controls before StoreInto can write the result
 * back. Nothing is remembered between calls, so the caller keeps the OutputLevelValues. The limits
 * for the absolute units are worked out from FSVoltage at each Store.
 */
#include "audio/OutputLevelForm.h"

#include <cmath>

#include "audio/GeneratorCodes.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"

namespace {

constexpr std::size_t kField = 20;
constexpr float kLevelSpanDb = 144.0f;
constexpr float kDbuOffset = 2.21395f;  // 0 dBu is 0.775 V

std::string Fixed6(double value) { return FormatConfigFixed(value, 6, 6); }

// Written so that NaN fails.
bool AboveUpTo(float value, float low, float high) { return value > low && value <= high; }

// The span is counted down from the top: with top 0 the message names 0 and -144, with top 60 it
// names 60 and -84.
std::string DbRangeMessage(float top, const char* unit) {
    return "Output Level must be between " + FormatConfigReal(top) + " and " + FormatConfigReal(top - kLevelSpanDb) +
           " " + unit;
}

}  // namespace

OutputLevelValues OutputLevelValues::Of(const GeneratorSettings& settings) {
    return {settings.OutputLevel, settings.OutputLevelR, settings.OutputUnits, settings.FSOption, settings.FSVoltage};
}

void OutputLevelValues::StoreInto(GeneratorSettings& settings) const {
    settings.OutputLevel = OutputLevel;
    settings.OutputLevelR = OutputLevelR;
    settings.OutputUnits = OutputUnits;
    settings.FSOption = FSOption;
    settings.FSVoltage = FSVoltage;
}

// A dB level keeps its number, because 0 dBV is 1 V RMS, the full scale set here: -10 dB FS
// becomes -10 dBV, and +3 is lowered to 0. Values already in an absolute unit are left as they
// are, FSVoltage included.
void OutputLevelForm::AdjustForModule(OutputLevelValues& values) {
    auto limit = [&values](float top) {
        if (values.OutputLevel > top) values.OutputLevel = top;
        if (values.OutputLevelR > top) values.OutputLevelR = top;
    };
    if (values.OutputUnits == kUnitsDbFullScale) {
        values.OutputUnits = kUnitsDbvRms;
        values.FSVoltage = 1.0f;
        limit(0.0f);
    } else if (values.OutputUnits == kUnitsPercentFullScale) {
        values.OutputUnits = kUnitsVoltsRms;
        values.FSVoltage = 1.0f;
        limit(1.0f);
    }
}

DialogForm OutputLevelForm::Fill(const OutputLevelValues& values, bool module) {
    DialogForm form;
    form.texts[OutputLevelIds::kLevelLeft] = Fixed6(values.OutputLevel);
    form.texts[OutputLevelIds::kLevelRight] = Fixed6(values.OutputLevelR);
    // The module overrides FSOption 1 here, so if the form comes back with this choice unchanged,
    // Store writes FSOption 0.
    const bool known = values.FSOption == 0 || module;
    form.checks[OutputLevelIds::kFullScaleUnknown] = !known;
    form.checks[OutputLevelIds::kFullScaleKnown] = known;
    form.selections[OutputLevelIds::kUnits] = SelectUnits(UnitsItems(known, module), values.OutputUnits);
    form.texts[OutputLevelIds::kFullScale] = Fixed6(values.FSVoltage);
    return form;
}

std::vector<int> OutputLevelForm::UnitsItems(bool fullScaleKnown, bool module) {
    if (!fullScaleKnown) return {kUnitsDbFullScale, kUnitsPercentFullScale};
    if (module) return {kUnitsVoltsRms, kUnitsMillivoltsRms, kUnitsDbvRms, kUnitsDbmvRms, kUnitsDbuRms};
    return {kUnitsDbFullScale, kUnitsPercentFullScale, kUnitsVoltsRms, kUnitsMillivoltsRms,
            kUnitsDbvRms,      kUnitsDbmvRms,          kUnitsDbuRms};
}

// Units missing from the list fall back to its first item, so volts with an unknown full scale
// selects dB FS. An empty list gives -1.
int OutputLevelForm::SelectUnits(const std::vector<int>& items, int units) {
    for (int item : items)
        if (item == units) return item;
    return items.empty() ? -1 : items.front();
}

// With a 1 V full scale each of these texts passes the checks in Store.
const char* OutputLevelForm::StartingLevel(int units) {
    switch (units) {
    case kUnitsPercentFullScale:
    case kUnitsMillivoltsRms: return "100.0";
    case kUnitsVoltsRms: return "1.0";
    default: return "0.0";
    }
}

std::string OutputLevelForm::Store(const DialogForm& form, OutputLevelValues& values) {
    // All edits go into a copy, so an early return with a message leaves the caller's values
    // untouched. If neither full-scale choice is checked, FSOption keeps its old value.
    OutputLevelValues out = values;
    if (form.Checked(OutputLevelIds::kFullScaleKnown)) out.FSOption = 0;
    if (form.Checked(OutputLevelIds::kFullScaleUnknown)) out.FSOption = 1;
    out.OutputUnits = form.Selection(OutputLevelIds::kUnits);
    out.OutputLevel = static_cast<float>(FormReal(form.Text(OutputLevelIds::kLevelLeft), kField));
    out.OutputLevelR = static_cast<float>(FormReal(form.Text(OutputLevelIds::kLevelRight), kField));
    out.FSVoltage = static_cast<float>(FormReal(form.Text(OutputLevelIds::kFullScale), kField));

    const float fs = out.FSVoltage;
    // The negated comparison also refuses NaN. An unknown full scale skips this check, as the
    // voltage then plays no part in the dB FS and percent ranges.
    if (out.FSOption != 1 && !(fs > 0)) return "Full Scale Level must be greater than 0.0 volts";
    const float levels[] = {out.OutputLevel, out.OutputLevelR};
    auto bothWithin = [&levels](auto inside) { return inside(levels[0]) && inside(levels[1]); };
    switch (out.OutputUnits) {
    case kUnitsDbFullScale:
        // Both ends are allowed here, while AboveUpTo in the other cases leaves out the lower end:
        // 0 percent or 0 volts is refused.
        if (!bothWithin([](float l) { return l >= -kLevelSpanDb && l <= 0; }))
            return "Output Level must be between 0.0 and -144.0 dB";
        break;
    case kUnitsPercentFullScale:
        if (!bothWithin([](float l) { return AboveUpTo(l, 0, 100); }))
            return "Output Level must be between 0.0 and 100 percent";
        break;
    case kUnitsVoltsRms:
        if (!bothWithin([fs](float l) { return AboveUpTo(l, 0, fs); }))
            return "Output Level must be between 0.0 and " + FormatConfigReal(fs) + " volts";
        break;
    case kUnitsMillivoltsRms:
        if (!bothWithin([fs](float l) { return AboveUpTo(l, 0, fs * 1000); }))
            return "Output Level must be between 0.0 and " + FormatConfigReal(fs * 1000) + " millivolts";
        break;
    case kUnitsDbvRms:
    case kUnitsDbmvRms:
    case kUnitsDbuRms: {
        // The top is the full-scale voltage expressed in the chosen unit. For 1 V it is 0 dBV, 60
        // dBmV or about 2.214 dBu, so in dBu a level must lie above about -141.786 and not above
        // 2.214.
        float top = 20.0f * ::log10f(out.OutputUnits == kUnitsDbmvRms ? fs * 1000 : fs);
        if (out.OutputUnits == kUnitsDbuRms) top += kDbuOffset;
        const char* unit = out.OutputUnits == kUnitsDbvRms ? "dBV" : out.OutputUnits == kUnitsDbmvRms ? "dBmV" : "dBu";
        if (!bothWithin([top](float l) { return AboveUpTo(l, top - kLevelSpanDb, top); }))
            return DbRangeMessage(top, unit);
        break;
    }
    default: break;  // no check
    }
    values = out;
    return "";
}
