/*
 * Moves the FFT settings between the sheet's copy and the page's controls. LoadControls fills the
 * controls from the copy, and SaveControls reads them back when the page is left. The averaging
 * mode and the independence flag are the exceptions: their handlers write to the copy at once,
 * because the speed/blocks list and the sheet's other pages depend on them. Changes of rate, size,
 * decimation or overlap all pass through OnFormatChange, which recalculates the resolution texts
 * from what the controls show, not from the copy.
 */
#include "app/CSettingsDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CSmoothingParametersDlg.h"
#include "analysis/OperatingMode.h"
#include "analysis/TSmoothing.h"
#include "app/AverageBlockCounts.h"
#include "app/FftPageRules.h"
#include "app/TLimitScroll.h"
#include "audio/TSoundInput.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;
using Items = std::vector<std::pair<std::string, int>>;

// Window types run from 0 to 11; the type number is also the data stored with each list entry.
constexpr int kWindowCount = 12;
// The left window list is this much narrower while the right one shows beside it.
constexpr int kWindowListShift = 96;
// Tells the two widths of the left list apart: 250 as built and 250 - 96 = 154 when narrowed. The
// limit must stay between them, or ArrangeWindowLists would shift the width again on a repeated
// call.
constexpr int kWindowListWideLimit = 160;

// `format` must take exactly one double. A result longer than 63 characters is cut, not written
// past the buffer.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Only stores its arguments; the controls do not exist until OnInitDialog, so LoadControls and
// SaveControls must not be called before that. Both pointers must stay valid as long as the page
// does.
CSettingsDlg::CSettingsDlg(int16_t operatingMode, bool waveFileOpen, FftSettings* fft, const DeviceSettings* device,
                           QWidget* parent)
    : platform::PropertyPage("FFT Settings", parent),
      m_OperatingMode(operatingMode),
      m_bWaveFileOpen(waveFileOpen),
      m_pFft(fft),
      m_pDevice(device) {}

// Creates the controls first, then the spins that attach to their edit boxes, then the signal
// connections. A spin takes its position from its edit box, so the box has to exist by then.
void CSettingsDlg::BuildControls() {
    using K = DialogControlKind;
    // The left window list is built at its full width of 250 and so covers the place of the right
    // one; ArrangeWindowLists later narrows it or hides the right list.
    platform::BuildDialogControls(
        *this, {
                   {K::GroupBox, 0, "Sampling Format", 8, 6, 282, 160},
                   {K::Text, 0, "Sampling Rate (Hz)", 18, 28, 130, 20},
                   {K::DropList, kRate, "", 152, 25, 126, 26},
                   {K::RadioButton, kBits8, "8 Bit", 18, 58, 80, 22, true},
                   {K::RadioButton, kBits16, "16 Bit", 100, 58, 80, 22},
                   {K::RadioButton, kBits24, "24 Bit", 182, 58, 80, 22},
                   {K::RadioButton, kMono, "Mono (left)", 18, 84, 120, 22, true},
                   {K::RadioButton, kStereo, "Stereo", 140, 84, 100, 22},
                   {K::CheckBox, kIndependent, "Independent Scaling and Calibration", 18, 110, 264, 22},
                   {K::DropList, kChannelProcessing, "", 18, 134, 260, 26},

                   {K::GroupBox, 0, "FFT", 298, 6, 302, 160},
                   {K::Text, 0, "FFT size (samples)", 308, 28, 140, 20},
                   {K::DropList, kFftSize, "", 470, 25, 120, 26},
                   {K::Text, 0, "Decimation Ratio", 308, 58, 140, 20},
                   {K::Edit, kDecimation, "", 470, 56, 80, 24},
                   {K::CheckBox, kLowPass, "Apply low pass filter when decimating", 308, 84, 286, 22},
                   {K::Text, 0, "Spectral Line Resolution (Hz)", 308, 112, 180, 20},
                   {K::Text, kLineResolution, "", 490, 112, 104, 20},
                   {K::Text, 0, "Frequency Limit", 308, 136, 180, 20},
                   {K::Text, kFrequencyLimit, "", 490, 136, 104, 20},

                   {K::GroupBox, 0, "Smoothing Window", 8, 172, 282, 100},
                   {K::Text, kLeftLabel, "Left", 18, 192, 60, 18},
                   {K::Text, kRightLabel, "Right", 178, 192, 60, 18},
                   {K::DropList, kWindowLeft, "", 18, 210, 250, 26},
                   {K::DropList, kWindowRight, "", 178, 210, 90, 26},
                   {K::Button, kAdvanced, "Advanced Settings...", 18, 240, 250, 26},

                   {K::GroupBox, 0, "FFT Overlap", 298, 172, 302, 100},
                   {K::Text, 0, "Percentage", 308, 196, 90, 20},
                   {K::Edit, kOverlap, "", 400, 194, 60, 24},
                   {K::Text, 0, "(Post Processing Mode only)", 308, 220, 286, 20},
                   {K::Text, 0, "Time Resolution", 308, 244, 110, 20},
                   {K::Text, kTimeResolution, "", 420, 244, 174, 20},

                   {K::GroupBox, 0, "Channel Delay", 8, 278, 282, 96},
                   {K::Text, 0, "Delay Channel", 18, 302, 110, 20},
                   {K::RadioButton, kDelayLeft, "Left", 130, 300, 70, 22, true},
                   {K::RadioButton, kDelayRight, "Right", 200, 300, 70, 22},
                   {K::Text, 0, "Delay Time (msec)", 18, 338, 130, 20},
                   {K::Edit, kDelayTime, "", 150, 336, 104, 24},

                   {K::GroupBox, 0, "Averaging", 298, 278, 302, 96},
                   {K::Text, 0, "Mode", 308, 300, 90, 20},
                   {K::DropList, kAverageMode, "", 400, 296, 190, 24},
                   {K::Text, 0, "Type", 308, 324, 90, 20},
                   {K::DropList, kAverageType, "", 400, 320, 190, 24},
                   {K::Text, 0, "Speed/Blocks", 308, 348, 90, 20},
                   {K::DropList, kSpeedBlocks, "", 400, 344, 190, 24},

                   {K::CheckBox, kOverloadDetection, "Enable Overload Detection", 18, 382, 270, 22},
                   {K::CheckBox, kExcludeOverload, "Exclude Overloaded Data From Processor", 308, 382, 292, 22},
               });
    // The rate can be typed as well as chosen.
    if (auto* rate = platform::FindControl<QComboBox>(this, kRate)) {
        rate->setEditable(true);
        // Both signals are needed: one reports an entry picked from the list, the other a rate
        // typed by hand.
        connect(rate, &QComboBox::currentIndexChanged, this, [this] { OnFormatChange(); });
        connect(rate, &QComboBox::editTextChanged, this, [this] { OnFormatChange(); });
    }
    // Puts a 16-wide spin 2 to the right of its edit box, with the same height. The edit box is
    // used without a null check, so `editId` must name a box built above.
    auto makeSpin = [this](int id, int editId, float maximum, float minimum, float step) {
        auto* edit = platform::FindControl<QLineEdit>(this, editId);
        auto* spin = new TLimitScroll(this, id, edit, maximum, minimum, step);
        platform::SetControlId(spin, id);
        spin->setGeometry(edit->x() + edit->width() + 2, edit->y(), 16, edit->height());
        spin->show();
        return spin;
    };
    // The limits are passed as maximum, then minimum, then step: decimation runs from 1 to 50 and
    // overlap from 0 to 99.
    m_pDecimationSpin = makeSpin(kDecimationSpin, kDecimation, 50.0f, 1.0f, 1.0f);
    m_pOverlapSpin = makeSpin(kOverlapSpin, kOverlap, 99.0f, 0.0f, 1.0f);
    // The step for 48000 Hz is just a starting value; LoadControls and UpdateResolution replace it
    // with the one for the selected rate.
    m_pDelaySpin = makeSpin(kDelaySpin, kDelayTime, 1000.0f, 0.0f, DelayStepMilliseconds(48000));
    // The same format as LoadControls uses for the delay, so the text keeps its look when the spin
    // changes it.
    m_pDelaySpin->SetFormat("%9.7f");

    if (auto* list = platform::FindControl<QComboBox>(this, kFftSize))
        connect(list, &QComboBox::currentIndexChanged, this, [this] { OnFormatChange(); });
    // textChanged also fires when the program sets the text, so the resolution follows typing,
    // spinning and loading alike.
    for (int id : {kOverlap, kDecimation})
        if (auto* edit = platform::FindControl<QLineEdit>(this, id))
            connect(edit, &QLineEdit::textChanged, this, [this] { OnFormatChange(); });
    if (auto* list = platform::FindControl<QComboBox>(this, kAverageMode))
        connect(list, &QComboBox::currentIndexChanged, this, [this] { OnAveragingModeChange(); });
    // clicked fires for the user's clicks and not for setChecked, so code that sets these buttons
    // has to call OnMonoStereo itself, as LoadControls does. The same goes for the independence
    // box and OnIndependent.
    for (int id : {kMono, kStereo})
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this] { OnMonoStereo(); });
    if (auto* box = platform::FindControl<QAbstractButton>(this, kIndependent))
        connect(box, &QAbstractButton::clicked, this, [this] { OnIndependent(); });
    if (auto* button = platform::FindControl<QAbstractButton>(this, kAdvanced))
        connect(button, &QAbstractButton::clicked, this, [this] { OnAdvancedSettings(); });
}

void CSettingsDlg::OnInitDialog() {
    BuildControls();
    // Must be settled before LoadControls, which uses it to fill the rate list and to disable the
    // format controls.
    m_bFormatLocked = m_OperatingMode != kModeRealTime && m_bWaveFileOpen;
    LoadControls();
}

// While the sheet is setting up its pages this returns true without reading the controls;
// afterwards a value that SaveControls refuses makes it false.
bool CSettingsDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

void CSettingsDlg::SetEnabled(int id, bool enabled) {
    if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(enabled);
}

void CSettingsDlg::SetShown(int id, bool shown) {
    if (QWidget* control = platform::FindControl(this, id)) control->setVisible(shown);
}

// A negative result means no entry is selected; it becomes 0 so that callers have one value for
// "no rate".
int CSettingsDlg::SelectedRate() const {
    const int rate = platform::GetDropListSelection(*this, kRate);
    return rate < 0 ? 0 : rate;
}

void CSettingsDlg::OnSetActive() {
    for (int id : {kFftSize, kAverageMode, kAverageType, kSpeedBlocks, kOverlap}) SetEnabled(id, true);
    // The loop above has just enabled the overlap box, so outside Post Process mode it is disabled
    // again here together with its spin.
    if (m_OperatingMode != kModePostProcess) {
        SetEnabled(kOverlap, false);
        SetEnabled(kOverlapSpin, false);
    }
    // The I/O Device page may have chosen another input device since.
    FillSamplingRates();
}

// Rebuilds the rate list and then picks an entry in three steps: the record's rate, else 48000,
// else the record's rate as plain text. The rate comes from the record and not from the box, so
// text not yet saved is replaced.
void CSettingsDlg::FillSamplingRates() {
    const int current = int(m_pFft->Format.SamplingRate);
    Items items;
    if (m_bFormatLocked) {
        // With the format locked the file's own rate is the only entry, and no device is opened.
        items.push_back({std::to_string(current), current});
    } else {
        // Each candidate rate is tried with 2 channels, whatever the Mono/Stereo buttons say, so
        // the list does not depend on that choice.
        TSoundInput port(m_pDevice->InputDeviceIndex, m_pDevice->SoundCardDriverMode);
        port.Open(m_pFft->Format);
        for (int32_t rate : kSamplingRates)
            if (port.IsFormatSupported(uint32_t(rate), 2)) items.push_back({std::to_string(rate), rate});
    }
    platform::FillDropList(*this, kRate, items);
    platform::SelectDropListData(*this, kRate, current);
    if (platform::GetDropListSelection(*this, kRate) < 0) platform::SelectDropListData(*this, kRate, 48000);
    // With neither listed (no device answers), the box still shows the record's rate, so that
    // OK keeps it instead of reading an empty box.
    if (platform::GetDropListSelection(*this, kRate) < 0)
        if (auto* rate = platform::FindControl<QComboBox>(this, kRate)) rate->setEditText(QString::number(current));
}

// Fills every control from the copy. The order matters in places, because one control's contents
// or enabling follows from another's, and filling a connected control can run its handler while
// later ones are still empty. The closing OnFormatChange therefore works out the texts once more
// with everything in place.
void CSettingsDlg::LoadControls() {
    FillSamplingRates();
    platform::SetControlText(*this, kDecimation, std::to_string(m_pFft->DecimationRatio));
    platform::SetControlChecked(*this, kLowPass, m_pFft->ApplyLowPassFilter != 0);
    platform::SetControlChecked(*this, kIndependent, m_pFft->IndependentScalingAndCalibration != 0);

    for (int id : {kBits8, kBits16, kBits24}) platform::SetControlChecked(*this, id, false);
    // A result other than 8, 16 or 24 checks none of the three buttons.
    switch (BitButtonOfFormat(m_pFft->Format.BitsPerSample)) {
    case 8: platform::SetControlChecked(*this, kBits8, true); break;
    case 16: platform::SetControlChecked(*this, kBits16, true); break;
    case 24: platform::SetControlChecked(*this, kBits24, true); break;
    default: break;
    }
    platform::SetControlChecked(*this, kMono, false);
    platform::SetControlChecked(*this, kStereo, false);
    if (m_pFft->Format.NumChannels == 1) platform::SetControlChecked(*this, kMono, true);
    if (m_pFft->Format.NumChannels == 2) platform::SetControlChecked(*this, kStereo, true);

    platform::FillDropList(*this, kChannelProcessing, ChannelProcessingChoices());
    // Needs the Mono/Stereo buttons and the filled processing list. It selects the default
    // processing for the channel count, so the record's own choice must be selected after it, or
    // it would be lost.
    OnMonoStereo();
    platform::SelectDropListData(*this, kChannelProcessing, m_pFft->ChannelProcessing);

    platform::SetControlText(*this, kDelayTime, Printf("%9.7f", m_pFft->DelayTimeMsec));
    m_pDelaySpin->m_Step = DelayStepMilliseconds(SelectedRate());
    platform::SetControlChecked(*this, kDelayLeft, m_pFft->DelayChannel == 0);
    platform::SetControlChecked(*this, kDelayRight, m_pFft->DelayChannel == 1);

    // Just the rate, bit depth and channel count are locked; FFT size, windows, averaging and the
    // rest stay editable for an open file.
    if (m_bFormatLocked)
        for (int id : {kRate, kBits8, kBits16, kBits24, kMono, kStereo}) SetEnabled(id, false);

    Items sizes;
    // Doubles from the smallest to the largest size, so each entry is twice the one before. A
    // recorded size that is not on the list falls back to the smallest below.
    for (int32_t size = kFftSizeMin; size <= kFftSizeMax; size *= 2) sizes.push_back({std::to_string(size), size});
    platform::FillDropList(*this, kFftSize, sizes);
    platform::SelectDropListData(*this, kFftSize, m_pFft->FFTsize);
    if (platform::GetDropListSelection(*this, kFftSize) < 0) platform::SelectDropListData(*this, kFftSize, kFftSizeMin);

    Items windows;
    for (int type = 0; type < kWindowCount; ++type) {
        // Zeroed and 24 characters long: a window name has to fit in 23 characters plus the
        // terminator.
        char name[24] = {};
        GetWindowName(static_cast<unsigned short>(type), name);
        windows.push_back({name, type});
    }
    platform::FillDropList(*this, kWindowLeft, windows);
    platform::FillDropList(*this, kWindowRight, windows);
    platform::SelectDropListData(*this, kWindowLeft, m_pFft->SmoothingWindow);
    platform::SelectDropListData(*this, kWindowRight, m_pFft->SmoothingWindowR);
    // Comes after both lists are filled and the independence box is set, since that box decides
    // whether the right list shows.
    ArrangeWindowLists();

    Items modes, types;
    for (size_t i = 0; i < AveragingModeNames().size(); ++i) modes.push_back({AveragingModeNames()[i], int(i)});
    for (size_t i = 0; i < AveragingTypeNames().size(); ++i) types.push_back({AveragingTypeNames()[i], int(i)});
    platform::FillDropList(*this, kAverageMode, modes);
    platform::FillDropList(*this, kAverageType, types);
    platform::SelectDropListData(*this, kAverageMode, m_pFft->AverageMode);
    platform::SelectDropListData(*this, kAverageType, m_pFft->AverageType);
    // Goes by the mode in the record, not by the list's selection, and so needs only the record to
    // be right.
    FillSpeedBlocksList();

    platform::SetControlText(*this, kOverlap, std::to_string(m_pFft->OverlapPercent));
    platform::SetControlChecked(*this, kOverloadDetection, m_pFft->EnableOverloadDetection != 0);
    platform::SetControlChecked(*this, kExcludeOverload, m_pFft->ExcludeOverloadFlag != 0);
    OnFormatChange();
}

// Offers block counts in mode 0, speeds in mode 1 and an empty list in any other mode. An entry's
// data is its index in the table, not the count itself, so SaveControls has to translate it back.
void CSettingsDlg::FillSpeedBlocksList() {
    Items items;
    if (m_pFft->AverageMode == 0) {
        for (size_t i = 0; i < kAverageBlockCountChoices; ++i) {
            const int blocks = kAverageBlockCounts[i];
            items.push_back({blocks == kInfiniteAverageBlocks ? kInfiniteAverageText : std::to_string(blocks), int(i)});
        }
        platform::FillDropList(*this, kSpeedBlocks, items);
        // The record holds a number of blocks, which is turned into its table index before it can
        // be selected.
        platform::SelectDropListData(*this, kSpeedBlocks, int(BlockCountToIndex(unsigned(m_pFft->AverageBlocks))));
    } else if (m_pFft->AverageMode == 1) {
        for (size_t i = 0; i < kAverageSpeedChoices; ++i) items.push_back({kAverageSpeedNames[i], int(i)});
        platform::FillDropList(*this, kSpeedBlocks, items);
        platform::SelectDropListData(*this, kSpeedBlocks, m_pFft->AverageSpeed);
    } else {
        platform::FillDropList(*this, kSpeedBlocks, items);
    }
}

// Works from the controls, so the texts follow unsaved edits. Overlap counts as 0 outside Post
// Process mode, and a missing size is passed as 0. When the texts cannot be worked out, the
// previous ones stay on show.
void CSettingsDlg::UpdateResolution() {
    const int rate = SelectedRate();
    // The rate and size lists are connected after the spins' pointers start as null, so the check
    // covers a call that comes before the delay spin exists.
    if (m_pDelaySpin) m_pDelaySpin->m_Step = DelayStepMilliseconds(rate);
    const int size = platform::GetDropListSelection(*this, kFftSize);
    const long decimation = LeadingInteger(platform::GetControlText(*this, kDecimation));
    const long overlap =
        m_OperatingMode == kModePostProcess ? LeadingInteger(platform::GetControlText(*this, kOverlap)) : 0;
    ResolutionTexts texts;
    if (!ComputeResolutionTexts(rate, size < 0 ? 0 : size, int(decimation), int(overlap), &texts)) return;
    platform::SetControlText(*this, kLineResolution, texts.lineResolution);
    platform::SetControlText(*this, kFrequencyLimit, texts.frequencyLimit);
    platform::SetControlText(*this, kTimeResolution, texts.timeResolution);
}

void CSettingsDlg::OnFormatChange() {
    // At a ratio of 1 nothing is decimated, so the filter box is disabled. Its tick is kept, and
    // SaveControls still stores it.
    SetEnabled(kLowPass, LeadingInteger(platform::GetControlText(*this, kDecimation)) != 1);
    UpdateResolution();
}

// Sets what follows from the channel count: stereo selects both channels, while mono selects the
// left one and clears independence. Each call overrides the processing list, so a caller that
// wants another choice must select it afterwards.
void CSettingsDlg::OnMonoStereo() {
    const bool stereo = platform::IsControlChecked(*this, kStereo);
    if (stereo) {
        platform::SelectDropListData(*this, kChannelProcessing, kChannelProcessingBoth);
    } else {
        platform::SelectDropListData(*this, kChannelProcessing, kChannelProcessingLeftOnly);
        platform::SetControlChecked(*this, kIndependent, false);
    }
    SetEnabled(kChannelProcessing, stereo);
    for (int id : {kIndependent, kDelayLeft, kDelayRight, kDelayTime, kDelaySpin, kWindowRight}) SetEnabled(id, stereo);
    // The delay channel is taken from the record again, not from what the buttons showed before.
    platform::SetControlChecked(*this, kDelayLeft, m_pFft->DelayChannel == 0);
    platform::SetControlChecked(*this, kDelayRight, m_pFft->DelayChannel == 1);
    OnIndependent();
    // OnIndependent returns early when the flag has not changed, so the lists are arranged here in
    // any case; the right list's state also depends on Mono/Stereo.
    ArrangeWindowLists();
}

void CSettingsDlg::OnIndependent() {
    const uint8_t independent = platform::IsControlChecked(*this, kIndependent) ? 1 : 0;
    // Stops here when the record already agrees, so the sheet is told of real changes only.
    if (independent == m_pFft->IndependentScalingAndCalibration) return;
    // Stored before the handler runs, so whatever the handler reads from the copy is already the
    // new value. The handler may be unset.
    m_pFft->IndependentScalingAndCalibration = independent;
    if (m_OnIndependence) m_OnIndependence(independent != 0);
    ArrangeWindowLists();
}

// Shows one wide window list, or two side by side when the channels are independent. It can be
// called any number of times, because each resize happens only if the list still has the other
// width.
void CSettingsDlg::ArrangeWindowLists() {
    QWidget* left = platform::FindControl(this, kWindowLeft);
    QWidget* right = platform::FindControl(this, kWindowRight);
    QWidget* advanced = platform::FindControl(this, kAdvanced);
    if (!left || !right || !advanced) return;
    SetEnabled(kWindowLeft, true);
    SetEnabled(kWindowRight, true);
    left->show();
    const bool independent = platform::IsControlChecked(*this, kIndependent);
    if (independent) {
        for (int id : {kWindowRight, kLeftLabel, kRightLabel}) SetShown(id, true);
        // With independence on but stereo off, the right list and its label stay visible but
        // disabled.
        if (!platform::IsControlChecked(*this, kStereo)) {
            SetEnabled(kWindowRight, false);
            SetEnabled(kRightLabel, false);
        }
        // 250 is above 160 and shrinks to 154, so the list ends at 18 + 154 = 172, just short of
        // the right one at 178. On the next call 154 is not above 160 and the width stays.
        if (left->width() > kWindowListWideLimit) left->resize(left->width() - kWindowListShift, left->height());
    } else {
        for (int id : {kWindowRight, kLeftLabel, kRightLabel}) SetShown(id, false);
        if (left->width() < kWindowListWideLimit) left->resize(left->width() + kWindowListShift, left->height());
    }
    // The button spans from the left edge of the left list to the right edge of the last visible
    // one: 178 + 90 - 18 = 250 with two lists, and 250 with one.
    const QWidget* last = independent ? right : left;
    advanced->setGeometry(left->x(), advanced->y(), last->x() + last->width() - left->x(), advanced->height());
}

void CSettingsDlg::OnAveragingModeChange() {
    const int mode = platform::GetDropListSelection(*this, kAverageMode);
    // Written to the copy at once, since FillSpeedBlocksList reads the mode from there. With
    // nothing selected the old mode stays.
    if (mode >= 0) m_pFft->AverageMode = uint16_t(mode);
    FillSpeedBlocksList();
}

void CSettingsDlg::OnAdvancedSettings() { CSmoothingParametersDlg::Run(this, *m_pFft); }

// Stores the values as it goes and stops at the first one refused. After a false result the fields
// before that point already hold the new values, while the refused one and those after it keep
// their old ones.
bool CSettingsDlg::SaveControls() {
    if (!m_bFormatLocked) {
        // Reads the box's text, not the selected entry, so that a typed rate counts as well.
        const long rate = LeadingInteger(platform::GetControlText(*this, kRate));
        // Anything but a checked Stereo button counts as one channel.
        const unsigned channels = platform::IsControlChecked(*this, kStereo) ? 2 : 1;
        const unsigned bytes = BytesPerSampleFromButtons(platform::IsControlChecked(*this, kBits8),
                                                         platform::IsControlChecked(*this, kBits16),
                                                         platform::IsControlChecked(*this, kBits24));
        // A number beyond the record's range counts as none (48000), rather than wrapping.
        const bool representable = rate > 0 && rate <= long(UINT32_MAX);
        m_pFft->Format.Set(representable ? uint32_t(rate) : 0u, channels, bytes, false);
    }
    m_pFft->IndependentScalingAndCalibration = platform::IsControlChecked(*this, kIndependent) ? 1 : 0;
    // Copies a list's selected data into a field, converted to the field's own type. With nothing
    // selected the field keeps its value.
    auto takeSelection = [this](int id, auto& field) {
        const int data = platform::GetDropListSelection(*this, id);
        if (data >= 0) field = static_cast<std::remove_reference_t<decltype(field)>>(data);
    };
    takeSelection(kChannelProcessing, m_pFft->ChannelProcessing);
    takeSelection(kFftSize, m_pFft->FFTsize);
    takeSelection(kWindowLeft, m_pFft->SmoothingWindow);
    takeSelection(kWindowRight, m_pFft->SmoothingWindowR);
    takeSelection(kAverageMode, m_pFft->AverageMode);
    takeSelection(kAverageType, m_pFft->AverageType);
    // Read after the averaging mode has been stored, because the same index means a block count in
    // mode 0 and a speed in mode 1. For example, index 2 stores kAverageBlockCounts[2] in the
    // first case and plain 2 in the second; other modes store neither.
    const int speedBlocks = platform::GetDropListSelection(*this, kSpeedBlocks);
    if (speedBlocks >= 0 && m_pFft->AverageMode == 0 && size_t(speedBlocks) < kAverageBlockCountChoices)
        m_pFft->AverageBlocks = kAverageBlockCounts[speedBlocks];
    if (speedBlocks >= 0 && m_pFft->AverageMode == 1) m_pFft->AverageSpeed = uint16_t(speedBlocks);
    m_pFft->OverlapPercent = LimitOverlapPercent(LeadingInteger(platform::GetControlText(*this, kOverlap)));

    const long decimation = LeadingInteger(platform::GetControlText(*this, kDecimation));
    // Checked as a long, before the cast to 16 bits: after it, 65537 would look like a ratio of 1.
    if (const std::string message = CheckDecimationRatio(decimation); !message.empty()) {
        platform::ShowMessageBox(message, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    m_pFft->DecimationRatio = uint16_t(decimation);
    m_pFft->ApplyLowPassFilter = platform::IsControlChecked(*this, kLowPass) ? 1 : 0;
    // If neither button is checked, the recorded channel stays.
    if (platform::IsControlChecked(*this, kDelayLeft)) m_pFft->DelayChannel = 0;
    if (platform::IsControlChecked(*this, kDelayRight)) m_pFft->DelayChannel = 1;

    const double delay = LeadingDecimal(platform::GetControlText(*this, kDelayTime));
    // The delay is checked in double precision and narrowed to float only once it is accepted.
    if (const std::string message = CheckDelayTime(delay); !message.empty()) {
        platform::ShowMessageBox(message, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    m_pFft->DelayTimeMsec = float(delay);
    m_pFft->EnableOverloadDetection = platform::IsControlChecked(*this, kOverloadDetection) ? 1 : 0;
    m_pFft->ExcludeOverloadFlag = platform::IsControlChecked(*this, kExcludeOverload) ? 1 : 0;
    return true;
}
