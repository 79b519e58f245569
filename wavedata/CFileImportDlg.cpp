/*
 * Edits the settings record for importing a raw or text sample file. The constructor fills the
 * lists before it connects any signal, and DoModal then loads the record into the controls. While
 * the dialog is open, small handlers keep dependent controls in step: the header unit text, the
 * header choice, the enabled state of the scaling fields and the two axis labels. OK validates the
 * two whole-number fields first and then copies the controls into the record. A list with no
 * selection leaves its field in the record unchanged.
 */
#include "wavedata/CFileImportDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

constexpr size_t kNumberChars = 19;  // a number field is read from its first 19 characters
constexpr const char* kRateRefused = "Sampling Rate must be greater than zero";
constexpr const char* kHeaderRefused = "Header Size cannot be less than zero";

// One row of the unit table. The code is what the record stores, and it differs from the row's
// position: code 8 stands third. The unit list is therefore selected and read by its attached
// code, while the other lists go by position.
struct UnitLabels {
    int code;
    const char* item;    // the unit list's text
    const char* linear;  // the labels the unit gives
    const char* log;
};
// In the order of the unit list; "Custom" (4) and any other code give empty labels.
constexpr UnitLabels kUnits[] = {
    {0, "Volts", "Volts", "dBV"},
    {1, "Millivolts", "Millivolts", "dBmV"},
    {8, "Pascals (in air)", "Pascals", "SPL (dB re 20uPa)"},
    {11, "Pascals (in water)", "Pascals", "SPL (dB re 1uPa)"},
    {3, "Acceleration (G)", "Acceleration (G)", "Acceleration (dB re 1G)"},
    {18, "Acceleration (m/s^2)", "Acceleration (m/s^2)", "Acceleration (dB re 1um/s^2)"},
    {12, "Force (Newtons)", "Force (N)", "Force (dB 1uN)"},
    {19, "Force (lb ft)", "Force (lb-ft)", "Force (lb-ft dB)"},
    {4, "Custom", "", ""},
};

// The controls that OnScalingChanged enables or disables together. A new field that belongs to the
// defined values needs an entry here to follow the radio button.
constexpr int kValueControls[] = {CFileImportDlg::kDataValueEdit, CFileImportDlg::kEqualsEdit,
                                  CFileImportDlg::kUnitList, CFileImportDlg::kLinearLabelEdit,
                                  CFileImportDlg::kLogLabelEdit};

std::string NumberText(const QWidget& dialog, int id) {
    return platform::GetControlText(dialog, id).substr(0, kNumberChars);
}

// Gives -1 both for a missing list and for a list with nothing selected. OnOK takes either as a
// sign to keep the stored value.
int ListIndex(const QWidget& dialog, int id) {
    auto* list = platform::FindControl<QComboBox>(&dialog, id);
    return list ? list->currentIndex() : -1;
}

// An index of -1 clears the selection of a combo box, which is how a record value outside the list
// is shown.
void SelectIndex(QWidget& dialog, int id, int index) {
    if (auto* list = platform::FindControl<QComboBox>(&dialog, id)) list->setCurrentIndex(index);
}

}  // namespace

CFileImportDlg::CFileImportDlg(ImportSettings* settings, QWidget* parent) : QDialog(parent), m_pSettings(settings) {
    setWindowTitle(QStringLiteral("File Import Options"));
    setFixedSize(600, 506);
    platform::BuildDialogControls(
        *this,
        {{DialogControlKind::GroupBox, 0, "Source file data type", 10, 8, 264, 70},
         {DialogControlKind::DropList, kDataTypeList, "", 24, 36, 236, 26},
         {DialogControlKind::Text, 0, "Sampling Rate (Hz)", 296, 16, 170, 20},
         {DialogControlKind::Edit, kRateEdit, "", 470, 12, 120, 26},
         {DialogControlKind::Text, 0, "Sampling Precision (bits)", 296, 50, 170, 20},
         {DialogControlKind::DropList, kPrecisionList, "", 470, 46, 120, 26},
         {DialogControlKind::Text, 0, "Number of Channels ", 296, 84, 170, 20},
         {DialogControlKind::DropList, kChannelsList, "", 470, 80, 120, 26},
         {DialogControlKind::GroupBox, 0, "File Header Options", 10, 120, 580, 90},
         {DialogControlKind::RadioButton, kNoHeaderRadio, "There is no header in the file", 24, 144, 320, 24, true},
         {DialogControlKind::RadioButton, kHeaderRadio, "Header size is", 24, 174, 150, 24},
         {DialogControlKind::Edit, kHeaderSizeEdit, "", 180, 172, 90, 26},
         {DialogControlKind::Text, kHeaderUnitText, "", 282, 176, 200, 20},
         {DialogControlKind::GroupBox, 0, "Data Scaling Options", 10, 222, 580, 230},
         {DialogControlKind::RadioButton, kRescaleRadio,
          "Automatically rescale data values to match sampling precision", 24, 246, 550, 24, true},
         {DialogControlKind::RadioButton, kTruncateRadio, "Truncate data values to fit sampling precision", 24, 274,
          550, 24},
         {DialogControlKind::RadioButton, kDefinedRadio, "Define actual data values and units:", 24, 302, 550, 24},
         {DialogControlKind::Text, 0, "A data value of", 44, 340, 112, 20},
         {DialogControlKind::Edit, kDataValueEdit, "", 160, 336, 90, 26},
         {DialogControlKind::Text, 0, "equals", 262, 340, 52, 20},
         {DialogControlKind::Edit, kEqualsEdit, "", 318, 336, 90, 26},
         {DialogControlKind::DropList, kUnitList, "", 416, 336, 164, 26},
         {DialogControlKind::Text, 0, "Amplitude Axis Label (Linear)", 44, 378, 250, 20},
         {DialogControlKind::Edit, kLinearLabelEdit, "", 300, 374, 280, 26},
         {DialogControlKind::Text, 0, "Amplitude Axis Label (Logarithmic)", 44, 414, 250, 20},
         {DialogControlKind::Edit, kLogLabelEdit, "", 300, 410, 280, 26},
         {DialogControlKind::DefaultButton, kOkButton, "OK", 300, 466, 90, 28},
         {DialogControlKind::Button, kCancelButton, "Cancel", 400, 466, 90, 28},
         {DialogControlKind::Button, kHelpButton, "Help", 500, 466, 90, 28}});

    std::vector<std::pair<std::string, int>> types;
    for (int code = 0; code < kSampleDataTypeCount; ++code) types.emplace_back(kSampleDataTypeNames[code], code);
    platform::FillDropList(*this, kDataTypeList, types);
    // The attached number is the bytes per sample. It is one more than the item's position, and
    // OnInitDialog and OnOK convert by that rule: "24 bits" stands at index 2 and means 3 bytes.
    platform::FillDropList(*this, kPrecisionList, {{"8 bits", 1}, {"16 bits", 2}, {"24 bits", 3}, {"32 bits", 4}});
    platform::FillDropList(*this, kChannelsList, {{"1 (Mono)", 1}, {"2 (Stereo)", 2}});
    std::vector<std::pair<std::string, int>> units;
    for (const UnitLabels& unit : kUnits) units.emplace_back(unit.item, unit.code);
    platform::FillDropList(*this, kUnitList, units);
    // Typing is limited to one less than the size of the record's label array, which leaves a
    // place for the ending zero.
    for (int id : {kLinearLabelEdit, kLogLabelEdit})
        platform::FindControl<QLineEdit>(this, id)->setMaxLength(int(sizeof m_pSettings->LabelLinear) - 1);

    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    // A radio button's clicked signal comes from the user and not from setting its checked state
    // in code, so OnInitDialog has to call OnScalingChanged itself.
    for (int id : {kRescaleRadio, kTruncateRadio, kDefinedRadio})
        connect(button(id), &QAbstractButton::clicked, this, [this] { OnScalingChanged(); });
    connect(platform::FindControl<QComboBox>(this, kDataTypeList), &QComboBox::currentIndexChanged, this,
            [this] { OnDataTypeChanged(); });
    // The activated signal is sent when the user picks an item, not when the program selects one.
    // With currentIndexChanged, loading the record's unit would replace labels the user had typed
    // earlier with the standard ones.
    connect(platform::FindControl<QComboBox>(this, kUnitList), &QComboBox::activated, this, [this] { OnUnitChosen(); });
    // The textEdited signal is sent for typing and not for text set in code. Loading the stored
    // size therefore does not switch the choice to "Header size is" when the record says there is
    // no header.
    connect(platform::FindControl<QLineEdit>(this, kHeaderSizeEdit), &QLineEdit::textEdited, this,
            [this] { OnHeaderSizeEdited(); });
}

int CFileImportDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CFileImportDlg::OnInitDialog() {
    const ImportSettings& s = *m_pSettings;
    // A value the list does not offer becomes -1 and selects nothing, here and for the precision
    // and channels below. If the user leaves it so, OK keeps the record's value.
    SelectIndex(*this, kDataTypeList, s.DataType < kSampleDataTypeCount ? s.DataType : -1);
    platform::SetControlText(*this, kRateEdit, std::to_string(s.SamplingRate));
    SelectIndex(*this, kPrecisionList, s.BytesPerSample >= 1 && s.BytesPerSample <= 4 ? s.BytesPerSample - 1 : -1);
    SelectIndex(*this, kChannelsList, s.NumChannels == 1 || s.NumChannels == 2 ? s.NumChannels - 1 : -1);
    platform::SetControlChecked(*this, kHeaderRadio, s.HeaderPresent != 0);
    platform::SetControlChecked(*this, kNoHeaderRadio, s.HeaderPresent == 0);
    platform::SetControlText(*this, kHeaderSizeEdit, std::to_string(s.HeaderSize));
    platform::SetControlChecked(*this, kRescaleRadio, s.ScalingOption == kImportAutoRescale);
    platform::SetControlChecked(*this, kTruncateRadio, s.ScalingOption == kImportTruncate);
    platform::SetControlChecked(*this, kDefinedRadio, s.ScalingOption == kImportDefinedValues);
    platform::SetControlText(*this, kDataValueEdit, FormatConfigFixed(s.DataValue, 6, 4));
    platform::SetControlText(*this, kEqualsEdit, FormatConfigFixed(s.EqualsValue, 6, 4));
    // Selected by code, since the units are not listed in code order.
    platform::SelectDropListData(*this, kUnitList, s.UnitCode);
    platform::SetControlText(*this, kLinearLabelEdit, std::string(FixedText(s.LabelLinear)));
    platform::SetControlText(*this, kLogLabelEdit, std::string(FixedText(s.LabelLog)));
    // Selecting an index that is already current sends no change signal, so the header unit text
    // is set here in any case. The scaling call gives the value fields their first enabled state.
    OnDataTypeChanged();
    OnScalingChanged();
}

void CFileImportDlg::OnDataTypeChanged() {
    const int type = ListIndex(*this, kDataTypeList);
    platform::SetControlText(*this, kHeaderUnitText,
                             IsTextDataType(unsigned(type)) ? "Lines (ASCII file)" : "Bytes (binary file)");
}

void CFileImportDlg::OnHeaderSizeEdited() {
    // Both buttons are set so that the pair shows one choice, whichever was checked before.
    platform::SetControlChecked(*this, kHeaderRadio, true);
    platform::SetControlChecked(*this, kNoHeaderRadio, false);
}

void CFileImportDlg::OnScalingChanged() {
    // Only the third radio button is read, so one handler serves all three. Disabling the fields
    // leaves their contents alone, and OnOK still reads and stores them, so the values are there
    // again when the option is next chosen.
    const bool defined = platform::IsControlChecked(*this, kDefinedRadio);
    for (int id : kValueControls)
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(defined);
}

void CFileImportDlg::OnUnitChosen() {
    // The attached code is looked up in kUnits and its labels replace whatever the edits hold.
    // Code 12, for example, gives "Force (N)" and "Force (dB 1uN)". A code without a row, or no
    // selection, empties both edits, ready for the user's own text.
    const int code = platform::GetDropListSelection(*this, kUnitList);
    const char* linear = "";
    const char* log = "";
    for (const UnitLabels& unit : kUnits)
        if (unit.code == code) {
            linear = unit.linear;
            log = unit.log;
        }
    platform::SetControlText(*this, kLinearLabelEdit, linear);
    platform::SetControlText(*this, kLogLabelEdit, log);
}

// Both checks come before the first write, so a refused input leaves the whole record as it was,
// not half updated.
void CFileImportDlg::OnOK() {
    // Held to the record's range, so that a long number is refused rather than wrapped round.
    const int64_t rate = std::clamp<int64_t>(ConfigToInt(NumberText(*this, kRateEdit)), INT_MIN, INT_MAX);
    if (rate <= 0) {
        platform::ShowMessageBox(kRateRefused, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    const bool header = platform::IsControlChecked(*this, kHeaderRadio);
    const int64_t headerSize = std::clamp<int64_t>(ConfigToInt(NumberText(*this, kHeaderSizeEdit)), INT_MIN, INT_MAX);
    // The size is checked only when a header is chosen. It is stored in either case, so it has
    // meaning only together with HeaderPresent.
    if (header && headerSize < 0) {
        platform::ShowMessageBox(kHeaderRefused, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    ImportSettings& s = *m_pSettings;
    if (const int type = ListIndex(*this, kDataTypeList); type >= 0) s.DataType = uint16_t(type);
    s.SamplingRate = int32_t(rate);
    // Turns the list position back into bytes: "16 bits" at index 1 stores 2. The channel count
    // below follows the same rule.
    if (const int precision = ListIndex(*this, kPrecisionList); precision >= 0)
        s.BytesPerSample = uint16_t(precision + 1);
    if (const int channels = ListIndex(*this, kChannelsList); channels >= 0) s.NumChannels = uint16_t(channels + 1);
    s.HeaderPresent = header ? 1 : 0;
    s.HeaderSize = int32_t(headerSize);
    // The first checked button decides, and if none is checked the stored option stays.
    if (platform::IsControlChecked(*this, kTruncateRadio))
        s.ScalingOption = kImportTruncate;
    else if (platform::IsControlChecked(*this, kDefinedRadio))
        s.ScalingOption = kImportDefinedValues;
    else if (platform::IsControlChecked(*this, kRescaleRadio))
        s.ScalingOption = kImportAutoRescale;
    // Stored whatever the scaling option is, so these two numbers do not by themselves show that
    // defined values are in use.
    s.DataValue = float(ConfigToReal(NumberText(*this, kDataValueEdit)));
    s.EqualsValue = float(ConfigToReal(NumberText(*this, kEqualsEdit)));
    // This is the unit's code from kUnits, not its place in the list: "Acceleration (G)" stores 3
    // although it is the fifth item.
    if (const int unit = platform::GetDropListSelection(*this, kUnitList); unit >= 0) s.UnitCode = uint16_t(unit);
    SetFixedText(s.LabelLinear, platform::GetControlText(*this, kLinearLabelEdit));
    SetFixedText(s.LabelLog, platform::GetControlText(*this, kLogLabelEdit));
    accept();
}
