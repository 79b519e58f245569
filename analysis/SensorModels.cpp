/*
 * Finds where a kind's model string starts in a device identity; the order of its table alone
 * settles which string wins.
 */
#include "analysis/SensorModels.h"

namespace {

// Highest priority first.
constexpr std::string_view kAccelerometerModels[] = {"333D04", "633A01", "MB63", "333D02", "333D01 1"};
constexpr std::string_view kIcpModels[] = {"485B39"};

}  // namespace

size_t FindSensorModel(std::string_view identity, SensorKind kind) {
    const auto search = [identity](const auto& models) {
        for (std::string_view model : models) {
            const size_t at = identity.find(model);
            // Ends at the first table entry that occurs, even if a later entry stands further left
            // in the text.
            if (at != std::string_view::npos) return at;
        }
        return std::string_view::npos;
    };
    return kind == SensorKind::DigitalIcp ? search(kIcpModels) : search(kAccelerometerModels);
}
