/*
 * Connects the calibration page's controls to m_Model, which holds the state and the rules. User
 * actions mostly go through Run: the controls are read into the model, one rule changes the model,
 * and the whole model is shown again. The controls are therefore only a view, and a change made to
 * a widget alone lasts until the next ShowModel. Before OnInitDialog has built the controls,
 * reading and showing do nothing and the rules work on the model by itself. Measuring and file
 * handlers store the page's values first and reach the application through m_pFrame, which may be
 * null.
 */
#include "analysis/CCalibrationDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>

#include "app/DataPaths.h"
#include "audio/DeviceSettings.h"
#include "audio/SensorInputDevice.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "automation/AnalyzerCommands.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveData.h"

namespace {

using K = platform::DialogControlKind;
using Id = CalibrationPageIds;

// The page's client size: the template's 395 x 327 dialog units at 1.5 and 1.6 pixels a unit.
constexpr int kPageWidth = 593;
// 395 * 1.5 = 592.5 is taken as 593, and 327 * 1.6 = 523.2 as 523.
constexpr int kPageHeight = 523;

// Texts of the template that change with the method are set by the layout; a "\r" in a
// control's text breaks its line, as "\n" does on the screen.
const std::initializer_list<platform::DialogControl>& PageTemplate() {
    // The list is static, so its elements live as long as the program and the returned reference
    // stays valid. Entries with id 0 are fixed captions that are built but have no state in the
    // model.
    static const std::initializer_list<platform::DialogControl> controls = {
        {K::CheckBox, Id::kEnable, "  Enable \r  Calibration", 10, 12, 108, 44},
        {K::RadioButton, Id::kMethodExternal, "External\rReference\rSignal", 126, 6, 104, 54, true},
        {K::RadioButton, Id::kMethodInternal, "Internal\rHardware\rCalibration", 236, 6, 108, 54},
        {K::RadioButton, Id::kMethodDirect, "Directly to\rTransducer\rSensitivity", 352, 6, 122, 54},
        {K::Text, Id::kHardwareNote, "|   Requires Tormelin-200 hardware   |", 236, 60, 238, 18},
        {K::GroupBox, Id::kParametersGroup, "Reference Signal Parameters", 8, 84, 290, 108},
        {K::Text, Id::kLevelLabel, "Level:", 20, 110, 40, 22},
        {K::Edit, Id::kLevel, "", 62, 108, 90, 24},
        {K::DropList, Id::kReferenceType, "", 160, 108, 122, 24},
        {K::Text, Id::kUnitsLabel, "Units:", 20, 148, 40, 22},
        {K::DropList, Id::kUnits, "", 62, 146, 220, 24},
        {K::GroupBox, Id::kConversionGroup, "Convert Acceleration to", 8, 198, 290, 62},
        {K::DropList, Id::kConversion, "", 20, 224, 270, 24},
        {K::GroupBox, Id::kLevelsGroup, "Digital Signal Levels", 306, 84, 286, 144},
        {K::Text, Id::kLevelsText, "Measured Levels (Percent Full Scale)", 318, 104, 262, 20},
        {K::Text, Id::kLevelsLeftText, "Left", 318, 130, 34, 22},
        {K::Edit, Id::kMeasuredLeft, "", 354, 128, 86, 24},
        {K::Text, Id::kLevelsRightText, "Right", 452, 130, 38, 22},
        {K::Edit, Id::kMeasuredRight, "", 492, 128, 88, 24},
        {K::Button, Id::kMeasure, "&Measure Reference Signal...", 318, 160, 262, 26},
        {K::Button, Id::kMeasureWave, "Measure from &Wave File...", 318, 192, 262, 26},
        {K::GroupBox, Id::kDisplayGroup, "Display Units and Labels", 8, 266, 290, 146},
        {K::Text, Id::kLinearText, "Linear", 20, 292, 44, 22},
        {K::Edit, Id::kLabelLinear, "", 64, 290, 226, 24},
        {K::Text, Id::kLogText, "Log", 20, 326, 44, 22},
        {K::Edit, Id::kLabelLog, "", 64, 324, 226, 24},
        {K::Text, Id::kDisplayAsText, "Display Spectrum As", 20, 368, 140, 22},
        {K::DropList, Id::kLabelType, "", 166, 366, 124, 24},
        {K::GroupBox, 0, "Channel Name (plot title)", 306, 234, 286, 90},
        {K::Text, 0, "Left", 318, 258, 40, 22},
        {K::Edit, Id::kNameLeft, "", 362, 256, 218, 24},
        {K::Text, 0, "Right", 318, 290, 40, 22},
        {K::Edit, Id::kNameRight, "", 362, 288, 218, 24},
        {K::GroupBox, Id::kFileGroup, "Calibration File", 306, 330, 286, 82},
        {K::Button, Id::kLoad, "&Load Calibration from file...", 318, 350, 262, 26},
        {K::Button, Id::kSave, "&Save Calibration to file...", 318, 380, 262, 26},
        {K::GroupBox, Id::kProcedureGroup, "Calibration Procedure", 8, 418, 584, 100},
        {K::Text, Id::kNotes, "", 20, 438, 560, 44},
        {K::Button, Id::kReadDevice, "Read calibration data from device", 20, 486, 262, 26},
    };
    return controls;
}

// Gives a model text the form shown on a label or button: "External\rReference\rSignal" becomes
// three lines. The result differs from the model's text, which is why ReadControls takes no text
// back from such controls.
QString Shown(const std::string& text) {
    QString q = platform::ToQString(text);
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A closing line break would only push the text up in its box.
    while (q.endsWith(QLatin1Char('\n'))) q.chop(1);
    return q;
}

// Reads a list back in the form the model keeps its items, text with number, so that ShowModel can
// compare the two directly.
std::vector<CalibrationListItem> ListItems(const QComboBox& list) {
    std::vector<CalibrationListItem> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back({platform::FromQString(list.itemText(i)), list.itemData(i).toInt()});
    return items;
}

}  // namespace

// The settings pointers are kept, not copied, so the caller's records must outlive the page. The
// calibration array must exist and have an entry for the channel, since OnInitDialog reads it
// unchecked; the FFT settings and the device may be null.
CCalibrationDlg::CCalibrationDlg(int16_t operatingMode, CalibrationSettings* calibration, int channel, bool independent,
                                 FftSettings* fft, DeviceSettings* device, QWidget* parent)
    : platform::PropertyPage("Calibration", parent),
      m_OperatingMode(operatingMode),
      m_pCalibration(calibration),
      m_Channel(channel),
      m_bIndependent(independent),
      m_pFftSettings(fft),
      m_pDevice(device),
      m_Model(calibration, channel, independent, device ? &device->DaqInput.DAQ_InputGain : nullptr) {
    // Fills the model from the template before any widget exists, so rules that run early already
    // find each control's text and place. Several captions share id 0, so no single entry could
    // stand for them.
    for (const platform::DialogControl& c : PageTemplate()) {
        if (c.id == 0) continue;
        CalibrationControl& control = m_Model.Control(c.id);
        control.text = c.text ? c.text : "";
        control.place = {c.x, c.y, c.width, c.height};
    }
}

void CCalibrationDlg::SetFrame(AnalyzerCommands* frame) {
    m_pFrame = frame;
    // Without a frame there is no calibration in use, so the model must also let go of the array
    // filled from an earlier frame.
    if (!frame) {
        m_Model.SetCurrentCalibration(nullptr);
        return;
    }
    // Both channels are kept in a member array because the model is handed a pointer to it, which
    // has to stay valid after this call.
    for (int ch = 0; ch < 2; ++ch) m_FrameCalibration[ch] = frame->GetCalibration(ch);
    m_Model.SetCurrentCalibration(m_FrameCalibration);
}

// ---------------------------------------------------------------- the page's life

void CCalibrationDlg::OnInitDialog() {
    setFixedSize(kPageWidth, kPageHeight);
    // The controls come first because ConnectHandlers looks them up by id. From here on the model
    // is filled and shown without ReadControls, since the new widgets hold only template values
    // that would overwrite it.
    platform::BuildDialogControls(*this, PageTemplate());
    for (int id : {int(Id::kNotes), int(Id::kHardwareNote)})
        if (auto* text = platform::FindControl<QLabel>(this, id)) text->setWordWrap(true);
    if (auto* note = platform::FindControl<QLabel>(this, Id::kHardwareNote)) note->setAlignment(Qt::AlignCenter);
    ConnectHandlers();
    // The sensor has to be known before UpdateMethodLayout arranges the page.
    DetectSensor();
    m_Model.ShowRecord();
    m_Model.TakeTemplatePlaces();
    m_Model.SetChannel(m_Channel, m_bIndependent);
    m_Model.UpdateMethodLayout();
    // The stored labels are set after the channel and layout steps, so the page opens with the
    // record's own texts whatever those steps put there.
    m_Model.Control(Id::kLabelLinear).text = std::string(FixedText(m_pCalibration[m_Channel].LabelLinear));
    m_Model.Control(Id::kLabelLog).text = std::string(FixedText(m_pCalibration[m_Channel].LabelLog));
    ShowModel();
}

void CCalibrationDlg::OnSetActive() {
    // The I/O Device page may have chosen another input since this page was last shown.
    Run([this] {
        // Inside Run, so what the user typed is read into the model before the layout for the new
        // sensor is shown.
        DetectSensor();
        m_Model.UpdateMethodLayout();
    });
}

// While the sheet is still being set up, leaving the page validates nothing; later a refused value
// makes this return false.
bool CCalibrationDlg::OnKillActive() { return SheetIsInitialising() || ValidateAndApply(); }

void CCalibrationDlg::SetChannel(int channel, bool independent) {
    // Any number other than 1 selects channel 0, which keeps the index within the two channels.
    m_Channel = channel == 1 ? 1 : 0;
    m_bIndependent = independent;
    Run([&] { m_Model.SetChannel(m_Channel, m_bIndependent); });
}

bool CCalibrationDlg::ValidateAndApply() {
    // A page never shown has nothing of the user's to store.
    if (!platform::FindControl(this, Id::kEnable)) return true;
    bool valid = true;
    // Run returns nothing, so the verdict comes out through the captured variable. The controls
    // are shown again whether or not the values were accepted.
    Run([&] { valid = m_Model.ValidateAndApply(); });
    return valid;
}

void CCalibrationDlg::ResetToDefaults() {
    Run([this] { m_Model.ResetToDefaults(); });
}

// ---------------------------------------------------------------- model and controls

template <class Rule>
void CCalibrationDlg::Run(Rule rule) {
    // The order matters: a rule must see the user's latest input, and ShowModel must come last or
    // the rule's changes would stay invisible and be overwritten at the next read. A return inside
    // a rule ends only the rule; ShowModel still runs.
    ReadControls();
    rule();
    ShowModel();
}

// Without device settings the sensor is None. The accelerometer test comes first and wins if both
// tests hold.
void CCalibrationDlg::DetectSensor() {
    CalibrationSensor sensor = CalibrationSensor::None;
    if (m_pDevice) {
        const auto driver = short(m_pDevice->SoundCardDriverMode);
        if (IsDigitalAccelerometerInput(driver, m_pDevice->InputDeviceIndex))
            sensor = CalibrationSensor::DigitalAccelerometer;
        else if (IsDigitalIcpInput(driver, m_pDevice->InputDeviceIndex))
            sensor = CalibrationSensor::DigitalIcp;
    }
    m_Model.SetSensor(sensor);
}

void CCalibrationDlg::ReadControls() {
    // Before the page has its controls the model alone holds the state.
    if (!platform::FindControl(this, Id::kEnable)) return;
    for (const auto& entry : m_Model.Controls()) {
        const int id = entry.first;
        QWidget* widget = platform::FindControl(this, id);
        CalibrationControl& state = m_Model.Control(id);
        // The widget's type decides what is read: text from edits, the tick from checkable
        // buttons, the selection from lists. Labels and plain push buttons are passed over because
        // the user cannot change them.
        if (qobject_cast<QLineEdit*>(widget)) {
            state.text = platform::GetControlText(*this, id);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
            state.checked = button->isChecked();
        } else if (qobject_cast<QComboBox*>(widget)) {
            state.selection = platform::GetDropListSelection(*this, id);
        }
    }
}

void CCalibrationDlg::ShowModel() {
    if (!platform::FindControl(this, Id::kEnable)) return;
    // While this is set the connected handlers do nothing, so filling the controls cannot start
    // another rule in the middle of showing.
    m_bShowing = true;
    for (const auto& [id, state] : m_Model.Controls()) {
        QWidget* widget = platform::FindControl(this, id);
        if (!widget) continue;
        if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // The list is rebuilt only when its items differ from the model's; the selection is
            // set each time, because a rule may change it alone.
            if (ListItems(*list) != state.items) platform::FillDropList(*this, id, state.items);
            platform::SelectDropListData(*this, id, state.selection);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // QLineEdit::setText moves the cursor to the end and clears the undo history, so an
            // unchanged text is left untouched.
            if (edit->text() != platform::ToQString(state.text)) edit->setText(platform::ToQString(state.text));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(Shown(state.text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(Shown(state.text));
            if (button->isCheckable()) platform::SetControlChecked(*this, id, state.checked);
        } else {
            platform::SetControlText(*this, id, state.text);
        }
        // Enabled and visible come from the model each time. This also gives the measure buttons
        // their proper state back after EnableMeasureButtons has greyed them.
        widget->setEnabled(state.enabled);
        widget->setVisible(state.visible);
        // A width of 0 means the model has no place for the control, which then stays where it is.
        if (state.place.width > 0)
            widget->setGeometry(state.place.x, state.place.y, state.place.width, state.place.height);
    }
    m_bShowing = false;
}

// Both helpers take the handler as a member pointer and the inner lambdas copy it, since the
// helper's parameters are gone when the signal arrives. An id without a matching widget is
// skipped.
void CCalibrationDlg::ConnectHandlers() {
    auto clicked = [this](int id, void (CCalibrationDlg::*handler)()) {
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this, handler] {
                if (!m_bShowing) (this->*handler)();
            });
    };
    auto chosen = [this](int id, void (CCalibrationDlg::*handler)()) {
        if (auto* list = platform::FindControl<QComboBox>(this, id))
            connect(list, &QComboBox::activated, this, [this, handler] {
                if (!m_bShowing) (this->*handler)();
            });
    };
    clicked(Id::kEnable, &CCalibrationDlg::OnEnableCalibration);
    // The three methods share one handler: which one was picked is known from the ticks that
    // ReadControls stores before the rule runs.
    for (int id : {int(Id::kMethodExternal), int(Id::kMethodInternal), int(Id::kMethodDirect)})
        clicked(id, &CCalibrationDlg::OnMethodChanged);
    chosen(Id::kUnits, &CCalibrationDlg::OnUnitsChanged);
    chosen(Id::kConversion, &CCalibrationDlg::OnLabelChoiceChanged);
    chosen(Id::kLabelType, &CCalibrationDlg::OnLabelChoiceChanged);
    clicked(Id::kMeasure, &CCalibrationDlg::OnMeasureReferenceSignal);
    clicked(Id::kMeasureWave, &CCalibrationDlg::OnMeasureFromWaveFile);
    clicked(Id::kReadDevice, &CCalibrationDlg::OnReadDeviceCalibration);
    clicked(Id::kLoad, &CCalibrationDlg::OnLoadCalibration);
    clicked(Id::kSave, &CCalibrationDlg::OnSaveCalibration);
}

// ---------------------------------------------------------------- handlers

void CCalibrationDlg::OnEnableCalibration() {
    // The tick has already changed when clicked arrives, so the rule finds the new state in the
    // model.
    Run([this] { m_Model.OnEnableCalibration(); });
}

void CCalibrationDlg::OnMethodChanged() {
    Run([this] { m_Model.OnMethodChanged(); });
}

void CCalibrationDlg::OnUnitsChanged() {
    Run([this] { m_Model.OnUnitsChanged(); });
}

void CCalibrationDlg::OnLabelChoiceChanged() {
    Run([this] { m_Model.OnLabelChoiceChanged(); });
}

// Changes the widgets but not the model, so the next ShowModel ends the disabling. A caller must
// finish with Run, on a cancelled path too.
void CCalibrationDlg::EnableMeasureButtons(bool enabled) {
    for (int id : {int(Id::kMeasure), int(Id::kMeasureWave)})
        if (QWidget* button = platform::FindControl(this, id)) button->setEnabled(enabled);
}

void CCalibrationDlg::OnMeasureReferenceSignal() {
    platform::WaitCursor wait;
    // A refused value does not stop the measurement: the user has asked for it.
    ValidateAndApply();
    // This must follow ValidateAndApply, whose own ShowModel would enable the buttons again.
    EnableMeasureButtons(false);
    Run([this] {
        auto wave = std::make_unique<TWaveData>();
        // Without device settings the capture gets default DAQ settings, input and output 0 and
        // driver mode 0.
        const DaqInputSettings daq = m_pDevice ? m_pDevice->DaqInput : DaqInputSettings{};
        const bool powerDown = m_pDevice && m_pDevice->DAQ_PowerDownFlag != 0;
        const int input = m_pDevice ? m_pDevice->InputDeviceIndex : 0;
        const int output = m_pDevice ? m_pDevice->OutputDeviceIndex : 0;
        const auto driver = short(m_pDevice ? m_pDevice->SoundCardDriverMode : 0);
        const TWaveFormat format = m_pFftSettings ? m_pFftSettings->Format : TWaveFormat();
        // Without a frame, or when the capture fails, no levels are measured; the range and the
        // levels the model holds are still shown below.
        if (m_pFrame && m_pFrame->CaptureCalibrationSignal(format, wave.get(), daq, powerDown, input, output, driver))
            m_Model.MeasureLevels(wave.get());
        // The samples are released before the probe is created; MeasureLevels has already used
        // them.
        wave.reset();
        // Where the reference was measured: the module's range, so a later range change can
        // rescale the level.
        TSoundInput probe(input, driver);
        const uint16_t gain = m_pDevice ? m_pDevice->DaqInput.DAQ_InputGain : 1;
        // The gain code is turned into a voltage range only for a DAQ device; any other input
        // stores 0.
        m_Model.SetMeasuredVoltageRange(probe.IsDaqDevice() ? DaqGainCodeToVoltageRange(gain) : 0.0f);
        m_Model.ShowMeasuredLevels();
    });
}

void CCalibrationDlg::OnMeasureFromWaveFile() {
    ValidateAndApply();
    // Stays in force while the file dialog is open, and again has to come after ValidateAndApply.
    EnableMeasureButtons(false);
    platform::FileDialogRequest request;
    request.title = "Open Wave File";
    request.filter = "Wave Files (*.wav)";
    request.initialName = "*.wav";
    request.defaultExtension = "wav";
    if (m_pFrame) request.initialFolder = GetFolder(m_pFrame->GetWorkingDataPaths(), kWaveFolder);
    const std::string path = platform::AskOpenFileName(request);
    // Run is called after a cancelled dialog too, because its ShowModel is what enables the
    // measure buttons again.
    Run([&] {
        if (!path.empty()) {
            // The folder is remembered before the file is measured, so it is kept even if the
            // measurement fails.
            if (m_pFrame) m_pFrame->SetWorkingFolder(kWaveFolder, ExtractFolder(path));
            const std::string temp = m_pFrame ? GetFolder(m_pFrame->GetDataPaths(), kTempFolder) : std::string();
            platform::WaitCursor wait;
            // A file that cannot be measured has been reported and changes nothing.
            if (!m_Model.MeasureWaveFile(path, temp)) return;
        }
        m_Model.ShowMeasuredLevels();
    });
}

void CCalibrationDlg::OnReadDeviceCalibration() {
    // The sensor is worked out here rather than by DetectSensor because the reading needs the
    // value itself along with the input's name. Without device settings, input 0 and driver mode 0
    // are tested instead of taking None outright.
    Run([this] {
        const int input = m_pDevice ? m_pDevice->InputDeviceIndex : 0;
        const auto driver = short(m_pDevice ? m_pDevice->SoundCardDriverMode : 0);
        const std::string name = WaveAudioInputName(input);
        CalibrationSensor sensor = CalibrationSensor::None;
        if (IsDigitalAccelerometerInput(driver, input))
            sensor = CalibrationSensor::DigitalAccelerometer;
        else if (IsDigitalIcpInput(driver, input))
            sensor = CalibrationSensor::DigitalIcp;
        // The model learns the sensor first, so its state matches the device that is then read.
        m_Model.SetSensor(sensor);
        m_Model.ReadDeviceCalibration(sensor, name);
    });
}

namespace {

// Shared by loading and saving, so both start in the same working folder. Without a frame the
// initial folder stays unset.
platform::FileDialogRequest CalibrationFileDialog(const char* title, const AnalyzerCommands* frame) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Calibration Files (*.cal)";
    request.initialName = "*.cal";
    request.defaultExtension = "cal";
    if (frame) request.initialFolder = GetFolder(frame->GetWorkingDataPaths(), kCalibrationFolder);
    return request;
}

}  // namespace

void CCalibrationDlg::OnLoadCalibration() {
    const std::string path = platform::AskOpenFileName(CalibrationFileDialog("Open Calibration File", m_pFrame));
    // A cancelled dialog can return at once: no button was disabled, so nothing needs showing
    // again.
    if (path.empty()) return;
    if (m_pFrame) m_pFrame->SetWorkingFolder(kCalibrationFolder, ExtractFolder(path));
    // Run reads the controls before the file is loaded; in the reverse order the old entries would
    // overwrite the loaded values.
    Run([&] { m_Model.LoadFile(path); });
}

void CCalibrationDlg::OnSaveCalibration() {
    // A refused value does not stop the save: the records hold what was stored before it.
    ValidateAndApply();
    platform::FileDialogRequest request = CalibrationFileDialog("Save Calibration File", m_pFrame);
    // Only saving asks before replacing a file, so this is set here and not in the shared request.
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    if (m_pFrame) m_pFrame->SetWorkingFolder(kCalibrationFolder, ExtractFolder(path));
    Run([&] { m_Model.SaveFile(path); });
}
