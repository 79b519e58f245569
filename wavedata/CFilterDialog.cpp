/*
 * Builds the filter dialog's controls, fills them from the caller's settings record and writes
 * them back when the user starts the filter. The constructor only lays the controls out; DoModal
 * fills them through OnInitDialog before the modal loop runs. A click on a type radio leads to
 * OnFilterType, which finds the parameter controls by id and enables those of the chosen type. Of
 * the methods here, OnOK alone writes to the record, while Defaults and Select File change what
 * the controls show. The record is held by pointer, so it must outlive the dialog.
 */
#include "wavedata/CFilterDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "analysis/TSpectralData.h"
#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"
#include "wavedata/SharedUtilities.h"

namespace {

// The limits are spelled out in this text, so it has to change together with kMinTaps and
// kMaxTaps.
constexpr const char* kTapsNote =
    "The number of filter taps controls the sharpness of the filter's response.  More taps will produce a "
    "sharper filter response but require more processing time.  This value must be between 39 and 9999.";
// Both ends are inclusive: OnOK takes 39 and 9999 and refuses 38 and 10000.
constexpr int kMinTaps = 39;
constexpr int kMaxTaps = 9999;
// Applies to both signs. OnOK's error text repeats the number as a literal, so the two must be
// kept in step.
constexpr float kMaxGainDb = 90.0f;

// A null frame gives a null parent, which Qt accepts as a top-level dialog without an owner.
QWidget* OwnerWindow(AnalyzerCommands* frame) { return frame ? frame->MainWindow() : nullptr; }

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

// A frequency field's text as the record's int: leading digits as an integer, too large a number
// held at the int's limit so that the range check refuses it rather than a wrapped value.
int ReadFrequency(const QLineEdit* edit) {
    const int64_t value = ConfigToInt(Text(edit));
    // A plain cast would turn 4294968296 into 1000, which could pass as a valid frequency;
    // clamped, it becomes 2147483647.
    return int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

void ShowError(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error,
                             platform::MessageBoxButtons::Ok);
}

// For a wave sampled at 44100 Hz the upper limit shown is 22050.
std::string RangeMessage(const char* what, unsigned nyquist) {
    return std::string(what) + " must be between 0 and " + std::to_string(nyquist) + " Hz";
}

// The file the custom design reads for the edit's text, as an absolute name: a relative name
// lies in the microphone-compensation folder, or (without one) in the working folder.
std::string ResponseFilePath(const std::string& text) {
    // Without this an empty field could resolve to a folder; the empty result tells OnEditFile
    // that there is nothing to open.
    if (text.empty()) return "";
    const std::string resolved = ResolveDataFileName(text, TSpectralData::GetMicCompensationFolder());
    std::error_code error;
    // The error_code overload reports a failure through `error` instead of a filesystem exception,
    // and the failure then looks like an empty name to the caller.
    const std::filesystem::path absolute = std::filesystem::absolute(resolved, error);
    return error ? std::string() : absolute.string();
}

// No validator is attached, so a field can hold any text of up to 32 characters; the numbers are
// judged only in OnOK. The width fits ten digits plus a 12-pixel margin.
QLineEdit* NumberEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    platform::SetControlId(edit, id);
    edit->setMaxLength(32);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    return edit;
}

}  // namespace

CFilterDialog::CFilterDialog(AnalyzerCommands* parent, TWaveFormat format, FilterSettings* settings)
    : QDialog(OwnerWindow(parent)), m_pFrame(parent), m_Format(format), m_pSettings(settings) {
    setWindowTitle(QStringLiteral("Digital Filtering (FIR)"));
    BuildControls();
}

// Runs once, from the constructor. Widgets and layouts are owned by their Qt parents, so nothing
// here is deleted by hand and the member pointers stay valid as long as the dialog. The ids set
// here are what OnFilterType searches for; a parameter control without one would never be
// switched.
void CFilterDialog::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    // Each type's radio stands on the row of its parameters.
    auto* top = new QHBoxLayout;
    auto* typeGroup = new QGroupBox(QStringLiteral("Filter Type"), this);
    auto* typeGrid = new QGridLayout(typeGroup);
    auto* parameterGroup = new QGroupBox(QStringLiteral("Filter Parameters"), this);
    auto* parameterGrid = new QGridLayout(parameterGroup);
    // The order matters: the loop index is the grid row, the slot in m_pType and the offset from
    // kLowPassId, and CheckedType returns it as the filter type. "Notch" at index 3 gets 2079 + 3
    // = 2082, which is kNotchId.
    const char* typeNames[5] = {"Low Pass", "High Pass", "Band Pass", "Notch", "Custom"};
    for (int type = 0; type < 5; ++type) {
        m_pType[type] = new QRadioButton(QString::fromLatin1(typeNames[type]), typeGroup);
        platform::SetControlId(m_pType[type], kLowPassId + type);
        typeGrid->addWidget(m_pType[type], type, 0);
        // Qt emits clicked for the user's clicks but not for setChecked, so code that calls
        // CheckType must call OnFilterType itself.
        connect(m_pType[type], &QRadioButton::clicked, this, &CFilterDialog::OnFilterType);
    }
    auto label = [parameterGroup](const char* text) { return new QLabel(QString::fromLatin1(text), parameterGroup); };
    m_pLowPassCutoff = NumberEdit(parameterGroup, kLowPassCutoffId);
    m_pHighPassCutoff = NumberEdit(parameterGroup, kHighPassCutoffId);
    m_pBandPassCenter = NumberEdit(parameterGroup, kBandPassCenterId);
    m_pBandPassWidth = NumberEdit(parameterGroup, kBandPassWidthId);
    m_pNotchCenter = NumberEdit(parameterGroup, kNotchCenterId);
    m_pNotchWidth = NumberEdit(parameterGroup, kNotchWidthId);
    // The entries follow the type order, so that row n lies beside radio n; the custom type's file
    // name takes row 4 below them.
    const struct {
        const char* label;
        QLineEdit* edit;
        QLineEdit* width;  // band pass and notch only
    } rows[] = {
        {"Cutoff Freq (Hz)", m_pLowPassCutoff, nullptr},
        {"Cutoff Freq (Hz)", m_pHighPassCutoff, nullptr},
        {"Center Freq (Hz)", m_pBandPassCenter, m_pBandPassWidth},
        {"Center Freq (Hz)", m_pNotchCenter, m_pNotchWidth},
    };
    for (int row = 0; row < 4; ++row) {
        parameterGrid->addWidget(label(rows[row].label), row, 0);
        parameterGrid->addWidget(rows[row].edit, row, 1);
        if (!rows[row].width) continue;
        parameterGrid->addWidget(label("Width (Hz)"), row, 2);
        parameterGrid->addWidget(rows[row].width, row, 3);
    }
    parameterGrid->addWidget(label("Filter Response"), 4, 0);
    m_pResponseFile = new QLineEdit(parameterGroup);
    platform::SetControlId(m_pResponseFile, kResponseFileId);
    // The limit is one less than the size of the record's array. sizeof looks only at the type, so
    // the record is not read here.
    m_pResponseFile->setMaxLength(int(sizeof m_pSettings->FilterFilename) - 1);
    m_pResponseFile->setMinimumWidth(m_pResponseFile->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    parameterGrid->addWidget(m_pResponseFile, 4, 1, 1, 3);
    auto* fileButtons = new QHBoxLayout;
    auto* selectFile = new QPushButton(QStringLiteral("Select File..."), parameterGroup);
    auto* editFile = new QPushButton(QStringLiteral("Edit File..."), parameterGroup);
    platform::SetControlId(selectFile, kSelectFileId);
    platform::SetControlId(editFile, kEditFileId);
    // Qt makes push buttons in a dialog auto-default, so Enter could press one that has the focus.
    // Turning this off here and on the lower buttons leaves Enter to "Start...".
    selectFile->setAutoDefault(false);
    editFile->setAutoDefault(false);
    connect(selectFile, &QPushButton::clicked, this, &CFilterDialog::OnSelectFile);
    connect(editFile, &QPushButton::clicked, this, &CFilterDialog::OnEditFile);
    fileButtons->addStretch(1);
    fileButtons->addWidget(selectFile);
    fileButtons->addWidget(editFile);
    parameterGrid->addLayout(fileButtons, 5, 0, 1, 4);
    parameterGrid->setColumnStretch(4, 1);
    // Rows of one height in both boxes keep each radio beside its parameters.
    const int rowHeight = std::max(
        {m_pResponseFile->sizeHint().height(), selectFile->sizeHint().height(), m_pType[0]->sizeHint().height()});
    // Rows 0 to 4 belong to the five types and row 5 to the file buttons. The type box has nothing
    // in row 5 but reserves its height too, so both boxes divide their space alike.
    for (int row = 0; row < 6; ++row) {
        typeGrid->setRowMinimumHeight(row, rowHeight);
        parameterGrid->setRowMinimumHeight(row, rowHeight);
    }
    typeGrid->setVerticalSpacing(6);
    parameterGrid->setVerticalSpacing(6);
    typeGrid->setRowStretch(6, 1);  // a taller neighbour stretches the space below the rows
    parameterGrid->setRowStretch(6, 1);
    top->addWidget(typeGroup);
    top->addWidget(parameterGroup, 1);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* sharpnessGroup = new QGroupBox(QStringLiteral("Filter Sharpness"), this);
    auto* sharpness = new QGridLayout(sharpnessGroup);
    auto* note = new QLabel(QString::fromLatin1(kTapsNote), sharpnessGroup);
    note->setWordWrap(true);
    sharpness->addWidget(note, 0, 0, 1, 3);
    sharpness->addWidget(new QLabel(QStringLiteral("Number of Filter Taps"), sharpnessGroup), 1, 0);
    m_pTaps = NumberEdit(sharpnessGroup, kTapsId);
    sharpness->addWidget(m_pTaps, 1, 1);
    sharpness->setColumnStretch(2, 1);
    middle->addWidget(sharpnessGroup, 1);

    auto* channelGroup = new QGroupBox(QStringLiteral("Channel Selection"), this);
    auto* channels = new QVBoxLayout(channelGroup);
    m_pLeft = new QCheckBox(QStringLiteral("Left Channel"), channelGroup);
    m_pRight = new QCheckBox(QStringLiteral("Right Channel"), channelGroup);
    platform::SetControlId(m_pLeft, kLeftChannelId);
    platform::SetControlId(m_pRight, kRightChannelId);
    channels->addWidget(m_pLeft);
    channels->addWidget(m_pRight);
    channels->addStretch(1);
    middle->addWidget(channelGroup);
    layout->addLayout(middle);

    auto* gainGroup = new QGroupBox(QStringLiteral("Filter Gain"), this);
    auto* gain = new QHBoxLayout(gainGroup);
    gain->addWidget(
        new QLabel(QStringLiteral("Overall filter gain - raise or lower the overall level (dB)"), gainGroup));
    m_pGain = NumberEdit(gainGroup, kGainId);
    gain->addWidget(m_pGain);
    gain->addStretch(1);
    layout->addWidget(gainGroup);

    auto* buttons = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    auto* start = new QPushButton(QStringLiteral("Start..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    platform::SetControlId(defaults, kDefaultsId);
    platform::SetControlId(help, kHelpId);
    platform::SetControlId(start, kStartId);
    platform::SetControlId(cancel, kCancelId);
    defaults->setAutoDefault(false);
    help->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Enter in an edit field therefore runs OnOK.
    start->setDefault(true);
    connect(defaults, &QPushButton::clicked, this, &CFilterDialog::OnDefaults);
    connect(help, &QPushButton::clicked, this, &CFilterDialog::OnHelp);
    connect(start, &QPushButton::clicked, this, &CFilterDialog::OnOK);
    // Closes without reading the controls. Values stored by an earlier, refused "Start..." are not
    // rolled back.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(defaults);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The note wraps within the width the boxes above give it.
    note->setMinimumWidth(note->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
}

// ---------------------------------------------------------------- the type radios

int CFilterDialog::CheckedType() const {
    if (m_pType[kFilterCustom]->isChecked()) return kFilterCustom;
    for (int type = 0; type < kFilterCustom; ++type)
        if (m_pType[type]->isChecked()) return type;
    // Reached when CheckType was given a value outside 0 to 4, for example from a record with such
    // a type. OnFilterType then falls back to the stored type and OnOK leaves it unchanged.
    return -1;
}

void CFilterDialog::CheckType(int type) {
    // Exclusive radios cannot be cleared one by one.
    for (QRadioButton* radio : m_pType) radio->setAutoExclusive(false);
    for (int t = 0; t < 5; ++t) m_pType[t]->setChecked(t == type);
    // Exclusivity must come back on, or a click on one radio would leave the previous one checked
    // as well.
    for (QRadioButton* radio : m_pType) radio->setAutoExclusive(true);
}

void CFilterDialog::OnFilterType() {
    const int checked = CheckedType();
    const int type = checked >= 0 ? checked : m_pSettings->Type;
    // Disables everything first, then enables the chosen type's controls. The loop relies on the
    // parameter ids running without foreign controls from 2084 to 2092: a new control given an id
    // in that range would be disabled here too.
    for (int id = kLowPassCutoffId; id <= kEditFileId; ++id)
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(false);
    auto enable = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(true);
    };
    switch (type) {
    case kFilterLowPass: enable({kLowPassCutoffId}); break;
    case kFilterHighPass: enable({kHighPassCutoffId}); break;
    case kFilterBandPass: enable({kBandPassCenterId, kBandPassWidthId}); break;
    case kFilterNotch: enable({kNotchCenterId, kNotchWidthId}); break;
    case kFilterCustom: enable({kResponseFileId, kSelectFileId, kEditFileId}); break;
    default: break;
    }
}

// ---------------------------------------------------------------- showing and defaults

void CFilterDialog::OnInitDialog() {
    const FilterSettings& s = *m_pSettings;
    // An unknown type leaves all five radios clear.
    CheckType(s.Type);
    SetText(m_pLowPassCutoff, std::to_string(s.LPCutoffHz));
    SetText(m_pHighPassCutoff, std::to_string(s.HPCutoffHz));
    SetText(m_pBandPassCenter, std::to_string(s.BPCenterHz));
    SetText(m_pBandPassWidth, std::to_string(s.BPWidthHz));
    SetText(m_pNotchCenter, std::to_string(s.NCenterHz));
    SetText(m_pNotchWidth, std::to_string(s.NWidthHz));
    SetText(m_pResponseFile, std::string(FixedText(s.FilterFilename)));
    SetText(m_pTaps, std::to_string(s.NumTaps));
    SetText(m_pGain, FormatConfigFixed(s.FilterGainDB, 6, 3));
    // A mono wave shows left ticked and right clear, both locked, whatever the record says; OnOK
    // stores the same pair.
    const bool mono = m_Format.NumChannels < 2;
    m_pLeft->setChecked(mono || s.DoLeft != 0);
    m_pRight->setChecked(!mono && s.DoRight != 0);
    m_pLeft->setEnabled(!mono);
    m_pRight->setEnabled(!mono);
    // Must follow CheckType, since setting the radios from code does not trigger the slot.
    OnFilterType();
}

int CFilterDialog::DoModal() {
    // Each call refills the controls from the record, so text left from an earlier showing is
    // discarded.
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CFilterDialog::OnDefaults() {
    // The radio is set before OnFilterType reads it, so that the low-pass cutoff becomes the
    // enabled field.
    CheckType(kFilterLowPass);
    OnFilterType();
    SetText(m_pTaps, "499");
    SetText(m_pGain, "0.0");
    for (QLineEdit* edit : {m_pLowPassCutoff, m_pHighPassCutoff, m_pBandPassCenter, m_pNotchCenter})
        SetText(edit, "1000");
    SetText(m_pBandPassWidth, "500");
    SetText(m_pNotchWidth, "500");
    // For a mono wave these ticks have no effect on the result: OnOK ignores both boxes and stores
    // left only.
    m_pLeft->setChecked(true);
    m_pRight->setChecked(true);
    m_pResponseFile->clear();
}

// ---------------------------------------------------------------- the response file and help

void CFilterDialog::OnSelectFile() {
    platform::FileDialogRequest request;
    request.title = "Select Filter Response File";
    request.filter = "Filter Response Files (*.flt);;Overlay Files (*.ovl);;Mic Comp (*.mic)";
    request.initialName = "*.flt; *.ovl; *.mic";
    request.defaultExtension = "flt";
    if (m_pFrame) request.initialFolder = GetFolder(m_pFrame->GetWorkingDataPaths(), kFilterFolder);
    const std::string path = platform::AskOpenFileName(request);
    // An empty path leaves both the field and the remembered folder as they were.
    if (path.empty()) return;
    // The folder, not the file, is what the next dialog starts in.
    if (m_pFrame) m_pFrame->SetWorkingFolder(kFilterFolder, ExtractFolder(path));
    SetText(m_pResponseFile, path);
}

void CFilterDialog::OnEditFile() {
    // The name the filter would read, as one argument: blanks, quotes or a leading "-" in the
    // text can neither split it nor make it an option.
    const std::string path = ResponseFilePath(Text(m_pResponseFile));
    if (path.empty()) return;
    if (!platform::OpenWithDesktop(path))
        ShowError("The response file " + path + " could not be opened: xdg-open could not be started.");
}

void CFilterDialog::OnHelp() { platform::ShowHelpTopic(kHelpTopic); }

// ---------------------------------------------------------------- Start...

void CFilterDialog::OnOK() {
    // Works in a fixed order: taps, gain, channels, type, then the type's frequencies. With 499
    // taps and a low-pass cutoff of 30000 at 44100 Hz, the taps, gain, channels and type are
    // stored, then 30000 itself, and only then is the cutoff refused for exceeding 22050.
    FilterSettings& s = *m_pSettings;
    // Integer division rounds an odd rate down: 11025 gives 5512.
    const unsigned nyquist = m_Format.SamplingRate / 2;

    // Compared in 64 bits before narrowing, so 4294967335 is refused rather than wrapping to 39.
    const int64_t taps = ConfigToInt(Text(m_pTaps));
    if (taps < kMinTaps || taps > kMaxTaps) {
        ShowError("The number of filter taps must be between " + std::to_string(kMinTaps) + " and " +
                  std::to_string(kMaxTaps));
        return;
    }
    s.NumTaps = int(taps);

    // "nan" is no gain at all, so it is refused with the out-of-range ones.
    const float gain = float(ConfigToReal(Text(m_pGain)));
    // Written as "not inside" because comparisons with NaN are false: testing for below -90 or
    // above 90 would let NaN through.
    if (!(gain >= -kMaxGainDb && gain <= kMaxGainDb)) {
        ShowError("The filter gain must be between -90 and + 90 dB");
        return;
    }
    s.FilterGainDB = gain;

    // The check boxes are not consulted for mono, so the only channel is filtered whatever they
    // show.
    if (m_Format.NumChannels < 2) {
        s.DoLeft = 1;
        s.DoRight = 0;
    } else {
        s.DoLeft = m_pLeft->isChecked() ? 1 : 0;
        s.DoRight = m_pRight->isChecked() ? 1 : 0;
    }

    const int checked = CheckedType();
    // With no radio checked the stored type stands, and the switch below works on that.
    if (checked >= 0) s.Type = checked;

    // The fields of the type, stored before they are checked: cut-off, centre, width.
    const int* cutoff = nullptr;
    const int* center = nullptr;
    const int* width = nullptr;
    // Returns the address of the record's field, so the range check reads the value just stored. A
    // field the type does not use leaves its pointer null.
    auto store = [](const QLineEdit* edit, int& field) {
        field = ReadFrequency(edit);
        return &field;
    };
    // Only the chosen type's fields are stored; text typed for the other types is dropped.
    switch (s.Type) {
    case kFilterLowPass: cutoff = store(m_pLowPassCutoff, s.LPCutoffHz); break;
    case kFilterHighPass: cutoff = store(m_pHighPassCutoff, s.HPCutoffHz); break;
    case kFilterBandPass:
        center = store(m_pBandPassCenter, s.BPCenterHz);
        width = store(m_pBandPassWidth, s.BPWidthHz);
        break;
    case kFilterNotch:
        center = store(m_pNotchCenter, s.NCenterHz);
        width = store(m_pNotchWidth, s.NWidthHz);
        break;
    // The name is stored as typed, not in the absolute form that Edit File opens. No frequency
    // pointer is set, so the range checks below pass over this type.
    case kFilterCustom: SetFixedText(s.FilterFilename, Text(m_pResponseFile)); break;
    default: break;
    }
    // Null means "not used by this type" and passes. 0 and the Nyquist frequency itself are
    // accepted; the sign is tested before the conversion to unsigned.
    auto outside = [nyquist](const int* value) { return value && (*value < 0 || unsigned(*value) > nyquist); };
    // Returning here skips accept(), which keeps the dialog open; the first value out of range is
    // the only one reported.
    if (outside(cutoff)) return ShowError(RangeMessage("Cutoff Frequency", nyquist));
    if (outside(center)) return ShowError(RangeMessage("Center Frequency", nyquist));
    if (outside(width)) return ShowError(RangeMessage("Frequency Width", nyquist));
    accept();
}
