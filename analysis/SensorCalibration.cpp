/*
 * Reads calibration data that a digital sensor carries as fixed-position text in its device name.
 * FindSensorModel locates the model string, and the offsets in the layouts count from there, so
 * whatever precedes the model does not matter. Each of the two Read functions takes the serial
 * number first, then checks the sensitivity counts, and only then writes to the left and right
 * settings. The date comes last and cannot make the call fail.
 */
#include "analysis/SensorCalibration.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/FixedText.h"

namespace {

// Highest priority first.
constexpr std::string_view kAccelerometerModels[] = {"333D04", "633A01", "MB63", "333D02", "333D01 1"};
// FindSensorModel searches only for the first entry of this list.
constexpr std::string_view kIcpModels[] = {"485B39"};

constexpr double kSqrt2 = 1.4142135;
constexpr double kFullScaleCounts = 8388608.0;
constexpr double kStandardGravity = 9.80665;
// The interface's range constant is not quite √2: the range comes to 0.999983 × 8388608 / count.
constexpr double kIcpRangeConstant = 1.41419;
constexpr size_t kSerialChars = 6;
// The date is written with this size as the limit, so the caller's buffer must hold at least 48
// characters.
constexpr size_t kDateBufferChars = 48;

// Where the fields of one sensor kind lie, counted from the model string's first character.
struct IdentityLayout {
    size_t serial;
    size_t firstCount;
    size_t countChars;
    size_t secondCount;
    size_t date;
};
// The fields adjoin without separators: the serial takes 8 to 13, the counts 14 to 18 and 19 to
// 23, and the date starts at 24. A change to one width therefore moves all that follows.
constexpr IdentityLayout kAccelerometerLayout = {8, 14, 5, 19, 24};
constexpr IdentityLayout kIcpLayout = {8, 14, 7, 21, 28};

// The identity from its model string on. A device name may be shorter than the fields it
// should hold: characters beyond its end read as blanks.
class IdentityTail {
public:
    // Only a view is kept, so the identity text must outlive this object.
    explicit IdentityTail(std::string_view tail) : m_Tail(tail) {}

    bool Holds(size_t first, size_t count) const { return first + count <= m_Tail.size(); }
    std::string Field(size_t first, size_t count) const {
        std::string text(count, ' ');
        for (size_t i = 0; i < count && first + i < m_Tail.size(); ++i) text[i] = m_Tail[first + i];
        return text;
    }
    long Count(size_t first, size_t count) const { return long(ConfigToInt(Field(first, count))); }

private:
    std::string_view m_Tail;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table; FormatCalibrationDate tests it
// before calling.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The calibration date "YYMMDD" as "March 05, 2021", with English month names whatever the
// process locale. A cut field, a year not after 2000, or a day or month that does not exist
// leaves the text as it was.
void FormatCalibrationDate(const IdentityTail& tail, size_t first, char* date) {
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    if (!date || !tail.Holds(first, 6)) return;
    const int year = 2000 + int(tail.Count(first, 2));
    const int month = int(tail.Count(first + 2, 2));
    const int day = int(tail.Count(first + 4, 2));
    if (year <= 2000 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return;
    std::snprintf(date, kDateBufferChars, "%s %02d, %04d", kMonths[month - 1], day, year);
}

// The caller's buffer needs seven characters, six for the serial and one for the zero; a short
// name gives a serial padded with blanks.
void CopySerial(const IdentityTail& tail, size_t first, char* serial) {
    if (!serial) return;
    const std::string text = tail.Field(first, kSerialChars);
    std::memcpy(serial, text.data(), kSerialChars);
    serial[kSerialChars] = '\0';
}

// The identity from the model string of the kind on, with its serial number copied out; none
// without a model string.
std::optional<IdentityTail> FindIdentity(const char* identity, SensorKind kind, const IdentityLayout& at,
                                         char* serial) {
    const std::string_view name(identity);
    const size_t model = FindSensorModel(name, kind);
    if (model == std::string_view::npos) return std::nullopt;
    const IdentityTail tail(name.substr(model));
    // This happens before the counts are checked, so a caller can receive a serial number even
    // though the Read function returns false.
    CopySerial(tail, at.serial, serial);
    return tail;
}

}  // namespace

size_t FindSensorModel(std::string_view name, SensorKind kind) {
    if (kind == SensorKind::DigitalIcp) return name.find(kIcpModels[0]);
    // The order of the list decides, not the position in the name: if two models occur, the one
    // listed earlier wins even when it stands later in the text.
    for (std::string_view model : kAccelerometerModels) {
        const size_t at = name.find(model);
        if (at != std::string_view::npos) return at;
    }
    return std::string_view::npos;
}

bool ReadDigitalAccelerometerCalibration(const char* identity, CalibrationSettings* left, CalibrationSettings* right,
                                         char* serial, char* date) {
    if (!identity || !left || !right) return false;
    const IdentityLayout& at = kAccelerometerLayout;
    const auto found = FindIdentity(identity, SensorKind::DigitalAccelerometer, at, serial);
    if (!found) return false;
    const IdentityTail& tail = *found;
    if (!tail.Holds(at.firstCount, at.countChars)) return false;
    const double a = double(tail.Count(at.firstCount, at.countChars));
    // The count must be at least 1000, which also keeps zero out of the divisions below.
    if (a <= 999.0) return false;
    double b = double(tail.Count(at.secondCount, at.countChars));
    // The second count is expected near twice the first and is replaced by exactly that when it is
    // more than 10 percent off. With a = 10000, values from 18000 to 22000 stay and others become
    // 20000. This is why only the first field has to be complete.
    if (b < 0.9 * 2.0 * a || b > 1.1 * 2.0 * a) b = 2.0 * a;

    for (CalibrationSettings* cal : {left, right}) {
        cal->IsEnabled = 1;
        SetFixedText(cal->LabelLinear, "Acceleration (G) rms");
        SetFixedText(cal->LabelLog, "Acceleration (dB re 1G) rms");
        cal->CalCreateMode = 0;
        cal->CalVersion = 5100;
        cal->ConversionType = 0;
        cal->IntegrationType = 0;
        cal->RefUnits = 3;
        cal->RefType = 1;
        cal->RefLevel = 1.0f;
    }
    // The result grows in proportion to the count: a = 10000 gives 1.4142135 × 10000 × 9.80665 /
    // 8388608, about 0.01653.
    left->PctFullScale = float(kSqrt2 / (kFullScaleCounts / a / kStandardGravity));
    right->PctFullScale = float(kSqrt2 / (kFullScaleCounts / b / kStandardGravity));
    FormatCalibrationDate(tail, at.date, date);
    return true;
}

bool ReadDigitalIcpCalibration(short method, const char* identity, CalibrationSettings* left,
                               CalibrationSettings* right, char* serial, char* date) {
    if (!identity || !left || !right) return false;
    const IdentityLayout& at = kIcpLayout;
    const auto found = FindIdentity(identity, SensorKind::DigitalIcp, at, serial);
    if (!found) return false;
    const IdentityTail& tail = *found;
    // Unlike the accelerometer, both counts must be present in full, since neither is derived from
    // the other.
    if (!tail.Holds(at.firstCount, at.countChars) || !tail.Holds(at.secondCount, at.countChars)) return false;
    const double a = double(tail.Count(at.firstCount, at.countChars));
    const double b = double(tail.Count(at.secondCount, at.countChars));
    if (a <= 999.0 || b <= 999.0) return false;

    // These are set before the loop because the voltage range there is computed from PctFullScale.
    left->PctFullScale = float(kSqrt2 / (kFullScaleCounts / a));
    right->PctFullScale = float(kSqrt2 / (kFullScaleCounts / b));
    for (CalibrationSettings* cal : {left, right}) {
        // For a method outside 0 to 2 only PctFullScale changes, and the call still returns true.
        if (method < 0 || method > 2) continue;
        cal->IsEnabled = 1;
        cal->CalCreateMode = uint16_t(method);
        cal->CalVersion = 5100;
        // Fields that a method does not set keep the caller's values: method 0 leaves the
        // reference and voltage range fields alone, and method 2 leaves RefLevel and the
        // conversion and integration types.
        if (method == 1) {
            cal->ConversionType = 0;
            cal->IntegrationType = 0;
            cal->RefLevel = 1.0f;
        }
        if (method >= 1) {
            cal->RefType = 1;
            // A count of 1000000 gives a range of about 8.3885.
            cal->DAQVoltageRange = float(kIcpRangeConstant / double(cal->PctFullScale));
        }
    }
    FormatCalibrationDate(tail, at.date, date);
    return true;
}
