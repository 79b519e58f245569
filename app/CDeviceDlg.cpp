/*
 * Lets the user pick the sound driver, the two devices and the module's input options, working on
 * a DeviceSettings copy that the page does not own. OnInitDialog builds the controls, loads them
 * from the copy, fills both device lists and ends in UpdateDeviceControls, which shows or hides
 * controls to suit the driver and the selected devices. A driver change or a settled device change
 * refills the lists and runs that update again. The list code takes the driver kind from the copy,
 * not from the radio buttons, so a handler must store the mode before it refills. SaveControls
 * moves the controls' state back into the copy and can refuse.
 */
#include "app/CDeviceDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <cstring>
#include <utility>

#include "analysis/OperatingMode.h"
#include "app/DevicePageRules.h"
#include "audio/SoundPortFactory.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"

namespace {

using Items = std::vector<std::pair<std::string, int>>;

// The mixer the gain buttons start, as the user knows it: the sound server's volume control
// where it is installed, else ALSA's mixer in a terminal.
std::string MixerProgramName() {
    return platform::ProgramOnPath("pavucontrol") ? "PulseAudio Volume Control" : "the ALSA Mixer (alsamixer)";
}

// The module's register that holds its serial number.
constexpr int kSerialRegister = 4;

std::string ListText(const QWidget& page, int id) { return platform::GetControlText(page, id); }

// Selects the entry with exactly `text`; false when there is none.
bool SelectByText(QWidget& page, int id, const std::string& text) {
    // A false result leaves the selection alone, so OnDriverMode can ignore it and keep what
    // FillDevices chose. A selection that does change runs UpdateDeviceControls through the list's
    // signal.
    auto* list = platform::FindControl<QComboBox>(&page, id);
    if (!list) return false;
    const int index = list->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    list->setCurrentIndex(index);
    return true;
}

// The driver name that input and output entries must share; "" for an entry that is not valid.
std::string AsioDriverName(int index) {
    // The range test comes first because an empty list passes -1 here. Two entries that both give
    // "" compare equal in SaveControls, so two empty lists are not refused.
    if (index < 0 || index >= kAsioDeviceListSize) return "";
    CallbackDriverPort* driver = GetSharedCallbackDriver();
    const AsioDeviceEntry* entry = driver ? driver->GetEntry(index) : nullptr;
    if (!entry || !entry->isValid) return "";
    // strnlen stops at the size of the field, so a name that fills it without a terminating zero
    // is not read past its end.
    return std::string(entry->asioDriverName, strnlen(entry->asioDriverName, sizeof entry->asioDriverName));
}

}  // namespace

CDeviceDlg::CDeviceDlg(int16_t operatingMode, bool waveFileOpen, DeviceSettings* device, TDaqDevice* daq,
                       std::string dataRoot, QWidget* parent)
    : platform::PropertyPage("I/O Device", parent),
      m_OperatingMode(operatingMode),
      m_bWaveFileOpen(waveFileOpen),
      m_pDevice(device),
      m_pDaq(daq),
      m_DataRoot(std::move(dataRoot)) {
    // Single shot, so one burst of device changes ends in one refresh; OnDeviceChange starts the
    // timer.
    m_DeviceTimer.setSingleShot(true);
    m_DeviceTimer.setInterval(kDeviceChangeDelayMs);
    QObject::connect(&m_DeviceTimer, &QTimer::timeout, this, [this] { OnDeviceChangeTimer(); });
}

void CDeviceDlg::BuildControls() {
    using K = platform::DialogControlKind;
    // The captions are held in named strings because the table below takes their c_str() pointers,
    // which must stay valid until BuildDialogControls returns.
    const std::string mixer = MixerProgramName();
    const std::string inputMixer = "Adjust Input Gain using " + mixer;
    const std::string outputMixer = "Adjust Output Gain using " + mixer;
    // Some controls share a place on purpose. The input mixer button covers x 18 to 378 at y 146,
    // the same strip as the range label (18 to 108) and the range list (110 to 378); the output
    // mixer button and the maximum level text overlap at y 302 to 328. UpdateDeviceControls must
    // therefore never show both of such a pair.
    platform::BuildDialogControls(
        *this, {
                   {K::GroupBox, 0, "Driver", 8, 6, 700, 78},
                   {K::RadioButton, kDriverWaveButton,
                    "Standard Linux Sound Driver (ALSA) - used by the majority of sound cards.", 18, 26, 682, 22, true},
                   {K::RadioButton, kDriverCallbackButton,
                    "JACK Audio Connection Kit (JACK) - a sound server with direct, low-latency hardware access.", 18,
                    52, 682, 22},
                   {K::GroupBox, 0, "Input Device", 8, 90, 700, 150},
                   {K::DropList, kInputList, "", 18, 112, 682, 26},
                   {K::Button, kInputMixer, inputMixer.c_str(), 18, 146, 360, 26},
                   {K::Text, kRangeLabel, "Input Range", 18, 150, 90, 20},
                   {K::DropList, kRangeList, "", 110, 146, 268, 26},
                   {K::Text, kSerialText, "Tormelin-200 Serial Number:", 396, 150, 304, 20},
                   {K::CheckBox, kIepeLeft, "Enable IEPE Left", 18, 180, 180, 22},
                   {K::CheckBox, kIepeRight, "Enable IEPE Right", 210, 180, 180, 22},
                   {K::CheckBox, kLowPower,
                    "Put Tormelin-200 into low power mode when program closes (saves power on laptops and tablets)", 18,
                    208, 682, 22},
                   {K::GroupBox, 0, "Output Device", 8, 246, 700, 112},
                   {K::DropList, kOutputList, "", 18, 268, 682, 26},
                   {K::Button, kOutputMixer, outputMixer.c_str(), 18, 302, 360, 26},
                   {K::Text, kMaxOutputText, "Maximum Output Level:   +/-1.4 Volts  (1.0 Vrms)", 18, 306, 400, 20},
                   {K::CheckBox, kInputMonitor,
                    "Enable live monitoring - route the input channels to the output channels", 18, 330, 682, 22},
                   {K::Text, kNoteText, "", 8, 366, 700, 40},
               });
    if (auto* note = platform::FindControl<QLabel>(this, kNoteText)) note->setWordWrap(true);
    // Qt sends this signal for selections made by code too, so the handler can run while the lists
    // are being refilled and must cope with a list that has nothing selected.
    for (int id : {kInputList, kOutputList})
        if (auto* list = platform::FindControl<QComboBox>(this, id))
            connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateDeviceControls(); });
    // clicked is used rather than toggled because setting a button's checked state from code does
    // not send it. UpdateDeviceControls can then set both radio buttons without starting
    // OnDriverMode again.
    for (int id : {kDriverWaveButton, kDriverCallbackButton})
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [this] { OnDriverMode(); });
    if (auto* button = platform::FindControl<QAbstractButton>(this, kInputMixer))
        connect(button, &QAbstractButton::clicked, this, [this] { OnInputMixer(); });
    if (auto* button = platform::FindControl<QAbstractButton>(this, kOutputMixer))
        connect(button, &QAbstractButton::clicked, this, [this] { OnOutputMixer(); });
}

void CDeviceDlg::OnInitDialog() {
    // Must come first: the calls below look the controls up by id.
    BuildControls();
    Items ranges;
    for (const DaqInputRange& range : kDaqInputRanges) ranges.push_back({range.text, range.gainCode});
    platform::FillDropList(*this, kRangeList, ranges);
    platform::SelectDropListData(*this, kRangeList, kDaqInputRanges[0].gainCode);
    // Selected after the first range, so that a stored gain code found in the list takes the place
    // of that starting choice.
    platform::SelectDropListData(*this, kRangeList, m_pDevice->DaqInput.DAQ_InputGain);
    SetShown(kSerialText, false);
    platform::SetControlChecked(*this, kIepeLeft, m_pDevice->DaqInput.DAQ_IEPE_Left != 0);
    platform::SetControlChecked(*this, kIepeRight, m_pDevice->DaqInput.DAQ_IEPE_Right != 0);
    platform::SetControlChecked(*this, kLowPower, m_pDevice->DAQ_PowerDownFlag != 0);
    platform::SetControlChecked(*this, kInputMonitor, m_pDevice->EnableInputMonitor);
    // Both lists are filled before the final update, which looks at the device selected in each of
    // them.
    FillInputDevices();
    FillOutputDevices();
    UpdateDeviceControls();
}

// While the sheet is initialising, the || returns true without saving, so controls not yet loaded
// cannot overwrite the settings.
bool CDeviceDlg::OnKillActive() { return SheetIsInitialising() || SaveControls(); }

void CDeviceDlg::SetShown(int id, bool shown) {
    if (QWidget* control = platform::FindControl(this, id)) control->setVisible(shown);
}

// Any stored mode other than the callback driver counts as wave audio.
int CDeviceDlg::DriverKind() const {
    return m_pDevice->SoundCardDriverMode == ::kDriverCallback ? kAsioPort : kWaveAudioPort;
}

int CDeviceDlg::SelectedInput() const { return platform::GetDropListSelection(*this, kInputList); }
int CDeviceDlg::SelectedOutput() const { return platform::GetDropListSelection(*this, kOutputList); }

void CDeviceDlg::FillInputDevices() { FillDevices(kInputList, true); }
void CDeviceDlg::FillOutputDevices() { FillDevices(kOutputList, false); }

// Each row carries the device's position as its data, because rows and positions can differ. With
// driver entries 0 and 2 valid and 1 not, rows 0 and 1 carry positions 0 and 2. The settings hold
// positions, never rows.
void CDeviceDlg::FillDevices(int listId, bool input) {
    // A reference into the settings: the assignment for a single device below changes the stored
    // position at once, not when the page is saved.
    int32_t& stored = input ? m_pDevice->InputDeviceIndex : m_pDevice->OutputDeviceIndex;
    Items items;
    int count = 0;
    if (DriverKind() == kWaveAudioPort) {
        count = GetSoundPortFactory().CountWaveAudioDevices(input ? kSoundInput : kSoundOutput);
        // A single device is the one in use, whatever position was stored.
        if (count == 1) stored = 0;
        for (int i = 0; i < count && i < kMaxListedWaveDevices; ++i) {
            std::string name;
            if (input) {
                // A short-lived port made only to ask for the name; it is gone before the next
                // position is tried.
                TSoundInput port(i, kWaveAudioPort);
                if (port.GetWaveAudio()) name = port.GetWaveAudio()->GetDeviceName();
            } else {
                TSoundOutput port(i, kWaveAudioPort);
                if (port.GetWaveAudio()) name = port.GetWaveAudio()->GetDeviceName();
            }
            // A device whose port gave no name is still listed, with an empty text, so its
            // position stays selectable. Longer names are cut to 256 characters.
            items.push_back({name.substr(0, 256), i});
        }
    } else if (CallbackDriverPort* driver = CurrentCallbackDriverList()) {
        // The servers as they are now: one started after the program shows.
        count = driver->GetEntryCount();
        for (int i = 0; i < count && i < kAsioDeviceListSize; ++i) {
            const AsioDeviceEntry* entry = driver->GetEntry(i);
            if (!entry || !entry->isValid) continue;
            // A server with inputs but no outputs shows in the input list only, and the reverse.
            if ((input ? entry->numInputChannels : entry->numOutputChannels) < 1) continue;
            items.push_back({std::string(entry->deviceName, strnlen(entry->deviceName, sizeof entry->deviceName)), i});
        }
    }
    platform::FillDropList(*this, listId, items);
    // The count includes entries skipped above, so the position to select may have no row in the
    // list.
    platform::SelectDropListData(*this, listId, DeviceIndexToSelect(stored, count));
    // When nothing ended up selected, the first listed device is taken, so a list with rows starts
    // with a choice.
    if (platform::GetDropListSelection(*this, listId) < 0 && !items.empty())
        platform::SelectDropListData(*this, listId, items.front().second);
}

// Makes a port for the selected position and asks it, so the answer follows the current selection
// and driver. With no selection no port is made.
bool CDeviceDlg::InputIsModule() {
    const int input = SelectedInput();
    if (input < 0) return false;
    TSoundInput port(input, DriverKind());
    return port.IsDaqDevice();
}

// Gives 0 when there is no link, the link is closed or the read fails. The unsigned register value
// is turned into a signed one, so 0xFFFFFFFF comes back as -1, which RunDaqControlTest treats as
// no serial number.
int CDeviceDlg::ReadSerialNumber() {
    uint32_t value = 0;
    if (!m_pDaq || !m_pDaq->IsOpen() || !m_pDaq->ReadDeviceRegister(kSerialRegister, value)) return 0;
    return int32_t(value);
}

// Sets the controls from the driver kind and the two selections alone, so it can be called at any
// time and as often as needed. It first applies what the driver decides, then lets the input and
// the output device override it.
void CDeviceDlg::UpdateDeviceControls() {
    const bool wave = DriverKind() == kWaveAudioPort;
    platform::SetControlChecked(*this, kDriverWaveButton, wave);
    platform::SetControlChecked(*this, kDriverCallbackButton, !wave);
    for (int id : {kInputMixer, kOutputMixer}) {
        SetShown(id, wave);
        if (QWidget* button = platform::FindControl(this, id)) button->setEnabled(wave);
    }
    // Hidden first; the output part below brings it back only for the module under the callback
    // driver.
    SetShown(kInputMonitor, false);

    if (InputIsModule()) {
        SetShown(kInputMixer, false);
        for (int id : {kRangeList, kRangeLabel, kIepeLeft, kIepeRight, kLowPower}) SetShown(id, true);
        if (m_pDaq && m_pDaq->IsOpen()) {
            const std::string serial = SerialNumberText(ReadSerialNumber());
            // An empty text means there is no number to show, and the label keeps the text it had.
            if (!serial.empty()) platform::SetControlText(*this, kSerialText, serial);
        }
        SetShown(kSerialText, true);
        platform::SetControlText(*this, kNoteText, kModuleNote);
    } else {
        // Needed again after the module was selected, since that branch hides the button even
        // under the wave-audio driver.
        SetShown(kInputMixer, wave);
        for (int id : {kRangeList, kRangeLabel, kIepeLeft, kIepeRight, kSerialText, kLowPower}) SetShown(id, false);
        platform::SetControlText(*this, kNoteText, MixerNote(MixerProgramName()));
    }

    bool outputIsModule = false;
    // The output has its own test because input and output can be different devices.
    if (const int output = SelectedOutput(); output >= 0) {
        TSoundOutput port(output, DriverKind());
        outputIsModule = port.IsDaqDevice();
    }
    if (outputIsModule) {
        SetShown(kOutputMixer, false);
        SetShown(kMaxOutputText, true);
        if (!wave) SetShown(kInputMonitor, true);
    } else {
        // Under the callback driver with another output device, neither the mixer button nor the
        // level text is shown.
        SetShown(kOutputMixer, wave);
        SetShown(kMaxOutputText, false);
    }
}

void CDeviceDlg::OnDriverMode() {
    // The texts are read before the refill replaces the rows. Positions mean different devices
    // under the other driver, so the choice is carried over by name where the new list has the
    // same one.
    const std::string input = ListText(*this, kInputList);
    const std::string output = ListText(*this, kOutputList);
    // Stored before the refill, because FillDevices asks DriverKind which devices to list.
    m_pDevice->SoundCardDriverMode =
        platform::IsControlChecked(*this, kDriverCallbackButton) ? ::kDriverCallback : ::kDriverWaveAudio;
    FillInputDevices();
    SelectByText(*this, kInputList, input);
    FillOutputDevices();
    SelectByText(*this, kOutputList, output);
    // Called directly because the lists send no signal when the selected row stays the same, yet
    // the driver has changed.
    UpdateDeviceControls();
}

// Unlike OnDriverMode it does not carry the selected names over; the lists start from the stored
// positions. The radio buttons follow in UpdateDeviceControls.
void CDeviceDlg::ResetDriverKind() {
    m_pDevice->SoundCardDriverMode = kDriverWaveAudio;
    FillInputDevices();
    FillOutputDevices();
    UpdateDeviceControls();
}

// The desktop's volume control at its recording or playback devices; a terminal mixer when
// there is none. Neither reports a failure.
void CDeviceDlg::OnInputMixer() {
    // The terminal mixer is tried both when pavucontrol is not installed and when starting it
    // fails.
    if (!platform::ProgramOnPath("pavucontrol") || !platform::StartProgram("pavucontrol", {"--tab=4"}))
        platform::StartProgram("x-terminal-emulator", {"-e", "alsamixer", "-V", "capture"});
}

void CDeviceDlg::OnOutputMixer() {
    if (!platform::ProgramOnPath("pavucontrol") || !platform::StartProgram("pavucontrol", {"--tab=3"}))
        platform::StartProgram("x-terminal-emulator", {"-e", "alsamixer", "-V", "playback"});
}

// Starting a running timer begins its wait again. Changes at 0, 200 and 400 ms lead to one refresh
// at 900 ms.
void CDeviceDlg::OnDeviceChange() { m_DeviceTimer.start(); }

void CDeviceDlg::OnDeviceChangeTimer() {
    // Matters when this is called directly: a pending wait ends here, so the refresh does not run
    // a second time and IsDeviceChangePending turns false.
    m_DeviceTimer.stop();
    const bool cursor = QApplication::instance() != nullptr;
    if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    // The link is reopened before the update, which reads the serial number through it.
    if (m_pDaq) m_pDaq->Reopen();
    FillInputDevices();
    FillOutputDevices();
    UpdateDeviceControls();
    // Override cursors stack in Qt, so each one set needs one restore; an early return added above
    // would leave the wait cursor on.
    if (cursor) QApplication::restoreOverrideCursor();
}

std::vector<std::pair<int, std::string>> CDeviceDlg::ContextMenuItems() {
    std::vector<std::pair<int, std::string>> items;
    if (InputIsModule()) items.push_back({kControlTestCommand, "Tormelin-200 device check"});
    // The two commands are independent: the menu can hold both, one or none.
    if (platform::IsControlChecked(*this, kDriverCallbackButton))
        items.push_back({kDebugFileCommand, "Write JACK device and driver information to debug file..."});
    return items;
}

void CDeviceDlg::contextMenuEvent(QContextMenuEvent* event) {
    const auto items = ContextMenuItems();
    if (items.empty()) return;
    QMenu menu(this);
    for (const auto& [command, text] : items) menu.addAction(QString::fromStdString(text))->setData(command);
    // exec gives null when the menu is closed without a choice. The command number travels in the
    // action's data, not in its text or place.
    if (const QAction* chosen = menu.exec(event->globalPos())) OnContextCommand(chosen->data().toInt());
}

void CDeviceDlg::OnContextCommand(int command) {
    if (command == kControlTestCommand) RunDaqControlTest();
    if (command == kDebugFileCommand) WriteAsioDebugFile();
}

// Tests the link by writing the input configuration with the left input's transducer power
// inverted, then reports whether the write succeeded. It works from the settings copy, so changes
// on the page that are not saved yet play no part.
void CDeviceDlg::RunDaqControlTest() {
    const std::string title = platform::kProductTitle;
    if (!InputIsModule()) {
        platform::ShowMessageBox(kModuleNotSelectedMessage, title, platform::MessageBoxIcon::None);
        return;
    }
    int serial = m_pDaq && m_pDaq->IsOpen() ? ReadSerialNumber() : 0;
    if (serial == -1) serial = 0;
    const int device = SelectedInput();
    // A copy, so the inverted value never reaches the settings.
    DaqInputSettings changed = m_pDevice->DaqInput;
    changed.DAQ_IEPE_Left = InvertedTransducerPower(changed.DAQ_IEPE_Left);
    // Without a link the write counts as failed, and the user gets the result text for a failure.
    auto write = [&](const DaqInputSettings& settings) {
        return m_pDaq &&
               m_pDaq->WriteInputConfig(ModuleInputConfig(settings, m_pDevice->DAQ_PowerDownFlag), device, device, 1);
    };
    const bool succeeded = write(changed);
    // The changed configuration stays in force until this call returns; the write that puts the
    // settings back comes after it and runs whether or not the first one succeeded.
    platform::ShowMessageBox(ControlTestResultText(succeeded, serial), title, platform::MessageBoxIcon::None);
    // Back to the page's own settings.
    write(m_pDevice->DaqInput);
}

void CDeviceDlg::WriteAsioDebugFile() {
    platform::FileDialogRequest request;
    request.title = "Save JACK Debug Information";
    request.initialName = "*.txt";
    request.filter = "JACK Debug File (*.txt)";
    request.defaultExtension = "txt";
    request.initialFolder = m_DataRoot;
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    // An empty path means no file was chosen, and nothing is enumerated.
    if (path.empty()) return;
    // A port of its own, so the shared driver's list and selection stay as they are.
    std::unique_ptr<CallbackDriverPort> port = GetSoundPortFactory().MakeCallbackDriver();
    if (port) port->EnumerateDevices(path.c_str());
}

// The driver mode and both positions go into the copy before the checks, because the first check
// reads the mode from there. The remaining values are stored only after the checks they depend on
// have passed.
bool CDeviceDlg::SaveControls() {
    m_pDevice->SoundCardDriverMode =
        platform::IsControlChecked(*this, kDriverCallbackButton) ? ::kDriverCallback : ::kDriverWaveAudio;
    // An empty list keeps the stored position.
    if (const int input = SelectedInput(); input >= 0) m_pDevice->InputDeviceIndex = input;
    if (const int output = SelectedOutput(); output >= 0) m_pDevice->OutputDeviceIndex = output;
    // Input and output may be different entries as long as they name the same driver. Wave audio
    // has no such rule.
    if (m_pDevice->SoundCardDriverMode == ::kDriverCallback &&
        AsioDriverName(SelectedInput()) != AsioDriverName(SelectedOutput())) {
        platform::ShowMessageBox(kSameAsioCardMessage, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    const int gain = platform::GetDropListSelection(*this, kRangeList);
    // An unchanged gain skips the check, so the page can still be saved while a wave file is open.
    // No selection leaves the stored gain.
    if (gain >= 0 && gain != m_pDevice->DaqInput.DAQ_InputGain) {
        if (m_OperatingMode != kModeRealTime && m_bWaveFileOpen) {
            platform::ShowMessageBox(kGainLockedByFileMessage, platform::kProductTitle,
                                     platform::MessageBoxIcon::Error);
            // The list goes back to the stored range, so the next attempt is not refused for the
            // same reason.
            platform::SelectDropListData(*this, kRangeList, m_pDevice->DaqInput.DAQ_InputGain);
            return false;
        }
        m_pDevice->DaqInput.DAQ_InputGain = uint16_t(gain);
    }
    m_pDevice->DaqInput.DAQ_IEPE_Left = platform::IsControlChecked(*this, kIepeLeft) ? 1 : 0;
    m_pDevice->DaqInput.DAQ_IEPE_Right = platform::IsControlChecked(*this, kIepeRight) ? 1 : 0;
    m_pDevice->DAQ_PowerDownFlag = platform::IsControlChecked(*this, kLowPower) ? 1 : 0;
    // The box is read even while it is hidden, so its state outlasts a change to a device that
    // does not offer monitoring.
    m_pDevice->EnableInputMonitor = platform::IsControlChecked(*this, kInputMonitor);
    return true;
}
