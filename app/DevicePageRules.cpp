/*
 * Small stateless rules that turn stored settings and register values into list positions, texts
 * and the module's configuration.
 */
#include "app/DevicePageRules.h"

#include "devicelink/client/DaqInputSettings.h"

// With an empty list the result is still 0, so a caller can't take it as proof that an entry
// exists.
int DeviceIndexToSelect(int stored, int count) { return stored >= 0 && stored < count ? stored : 0; }

std::string MixerNote(const std::string& mixer) {
    return "* Not all sound cards are adjustable using " + mixer + " - see your hardware documentation for details.";
}

std::string SerialNumberText(int32_t registerValue) {
    if (registerValue == -1 || registerValue == 0) return "";
    return "Tormelin-200 Serial Number: " + std::to_string(registerValue);
}

// The result differs from the input for every value: 1 gives 0, 0 gives 1 and 7 gives 1.
uint8_t InvertedTransducerPower(uint8_t power) { return power == 1 ? 0 : 1; }

std::string ControlTestResultText(bool succeeded, int32_t serial) {
    return std::string(succeeded ? "The Tormelin-200 control test was successful."
                                 : "The Tormelin-200 control test failed.") +
           "\n\nSerial Number: " + std::to_string(serial);
}

// Gain and both IEPE settings are packed into one word; the power-down flag travels beside it
// unchanged.
DaqInputConfig ModuleInputConfig(const DaqInputSettings& settings, uint8_t powerDownFlag) {
    return {devicelink::PackDaqInputSettings({settings.DAQ_InputGain, settings.DAQ_IEPE_Left, settings.DAQ_IEPE_Right}),
            powerDownFlag};
}
