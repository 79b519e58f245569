/*
 * Shows a fixed-size dialog that connects to the module, sends it the input gain and the power
 * switches of two channels, and shows what it reads back. The constructor builds the controls and
 * loads saved settings, then DoModal tries a first connection before the window runs. After that
 * the Connect button toggles the link, and a click on a setting sends the whole of m_Settings.
 * That structure is the shared state between the controls, the module and the saved values, which
 * OnCancel writes.
 */
#include "devicetool/COrbanelDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <string>

#include "devicetool/OrbanelPictures.h"
#include "devicetool/UtilitySettingsStore.h"
#include "platform/core/MessageBoxService.h"

namespace {

// Pauses in milliseconds: the first follows opening or closing the link, the second lies between
// writing the configuration and reading it back.
constexpr uint32_t kAfterConnectMs = 500;
constexpr uint32_t kAfterWriteMs = 250;

// One radio button and the gain it stands for. The range is 10 V divided by the gain: gain 16
// gives 0.625 V, gain 64 about 0.156 V.
struct RangeButton {
    int id;
    uint16_t gain;
    const char* text;
};
constexpr RangeButton kRanges[] = {
    {COrbanelDlg::IDC_RANGE_10V, 1, "+/-10 Volts"},
    {COrbanelDlg::IDC_RANGE_2V5, 4, "+/-2.5 Volts"},
    {COrbanelDlg::IDC_RANGE_625MV, 16, "+/-625 mVolts"},
    {COrbanelDlg::IDC_RANGE_156MV, 64, "+/-156 mVolts"},
};
// Each id here must be entered in m_Controls by BuildControls: the loops look it up with
// operator[], which yields a null pointer for an unknown id, and use the result unchecked.
constexpr int kSettingIds[] = {1021, 1022, 1023, 1024, 1025, 1026};

// The saved number of `name`, when there is one.
bool ReadSavedNumber(const char* name, int& number) {
    std::string text;
    if (!ReadRegistrySetting(name, text)) return false;
    // Text that does not start with a number gives 0 and still counts as found.
    number = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

// Scales dialog units, quarters of the average letter width and eighths of the font height, to
// pixels, rounding to nearest. If the 52 letters measure 364 pixels, the average is (14 + 1) / 2 =
// 7, and 62 units across become (434 + 2) / 4 = 109 pixels.
QSize COrbanelDlg::DialogUnitsToPixels(const QFontMetrics& metrics, int x, int y) {
    const int baseX = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = (baseX / 26 + 1) / 2;
    return QSize((x * averageWidth + 2) / 4, (y * metrics.height() + 4) / 8);
}

// Members initialise in the order of their declaration, so m_DaqDevice has to be declared before
// m_Sleep, which moves from the parameter. A setting without a saved value keeps its default, and
// any saved power number other than 0 becomes 1.
COrbanelDlg::COrbanelDlg(const devicelink::TrevlinkFunctions& link, devicelink::LinkSleep sleep, QWidget* parent)
    : QDialog(parent), m_DaqDevice(link, sleep), m_Sleep(std::move(sleep)) {
    setWindowTitle(QStringLiteral("Tormelin-200 Device Controller"));
    setWindowIcon(OrbanelIcon());
    BuildControls();
    int number = 0;
    if (ReadSavedNumber("InputGain", number)) m_Settings.InputGain = static_cast<uint16_t>(number);
    if (ReadSavedNumber("IEPE_Left", number)) m_Settings.LeftPower = number != 0 ? 1 : 0;
    if (ReadSavedNumber("IEPE_Right", number)) m_Settings.RightPower = number != 0 ? 1 : 0;
}

void COrbanelDlg::BuildControls() {
    const QFontMetrics metrics(font());
    auto at = [&](QWidget* w, int x, int y, int cx, int cy) {
        const QSize position = DialogUnitsToPixels(metrics, x, y);
        const QSize size = DialogUnitsToPixels(metrics, cx, cy);
        w->setGeometry(position.width(), position.height(), size.width(), size.height());
    };
    setFixedSize(DialogUnitsToPixels(metrics, 316, 176));

    m_pConnect = new QPushButton(QStringLiteral("Connect"), this);
    // In a dialog Qt would otherwise let this button take Enter as a click, while keyPressEvent
    // uses Enter to end the dialog.
    m_pConnect->setAutoDefault(false);
    at(m_pConnect, 7, 7, 62, 16);
    m_Controls[IDC_CONNECT] = m_pConnect;
    connect(m_pConnect, &QPushButton::clicked, this, [this] { OnConnect(); });

    auto* about = new QLabel(QStringLiteral("Tormelin-200 Control Utility\nVersion 1.0.0.1\nKestrawyn\n"
                                            "Settings of the module's inputs"),
                             this);
    about->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    at(about, 74, 7, 160, 40);

    auto* picture = new QLabel(this);
    picture->setPixmap(OrbanelModulePicture());
    picture->setAlignment(Qt::AlignRight | Qt::AlignTop);
    at(picture, 236, 7, 73, 44);

    // The four ranges side by side under their title, the two channels under theirs.
    auto* rangeTitle = new QLabel(QStringLiteral("Input Range (maximum voltage before clipping)"), this);
    at(rangeTitle, 7, 52, 302, 10);
    int x = 14;
    for (const auto& r : kRanges) {
        auto* radio = new QRadioButton(QString::fromLatin1(r.text), this);
        at(radio, x, 64, 72, 12);
        // Steps of 74 units put the buttons at 14, 88, 162 and 236; the last ends at 308, inside
        // the width of 316.
        x += 74;
        m_Controls[r.id] = radio;
    }

    auto* powerTitle = new QLabel(QStringLiteral("IEPE Transducer Power (4ma constant current)"), this);
    at(powerTitle, 7, 86, 302, 10);
    auto* left = new QCheckBox(QStringLiteral("Left Channel"), this);
    at(left, 14, 98, 72, 12);
    m_Controls[IDC_IEPE_LEFT] = left;
    auto* right = new QCheckBox(QStringLiteral("Right Channel"), this);
    at(right, 88, 98, 72, 12);
    m_Controls[IDC_IEPE_RIGHT] = right;

    // The clicked signal comes from the user's clicks and not from setChecked, so ShowSettings can
    // update the controls without writing to the module.
    for (int id : kSettingIds) connect(m_Controls[id], &QAbstractButton::clicked, this, [this] { OnInputSetting(); });

    auto* note = new QLabel(QStringLiteral("Note: This utility allows control of the device settings when using it "
                                           "with general purpose sound card applications.  You do not need to use "
                                           "this when running the Quorvia analyzer."),
                            this);
    note->setWordWrap(true);
    at(note, 7, 128, 302, 40);
}

// Uses find so that an unknown id gives null and leaves the map unchanged.
QAbstractButton* COrbanelDlg::Control(int id) const {
    auto found = m_Controls.find(id);
    return found == m_Controls.end() ? nullptr : found->second;
}

void COrbanelDlg::OnInitDialog() {
    setWindowIcon(OrbanelIcon());
    EnableSettings(false);
    // The first attempt is silent: with no module present the dialog just opens disconnected.
    ToggleConnection(false);
}

int COrbanelDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void COrbanelDlg::EnableSettings(bool enable) {
    for (int id : kSettingIds) m_Controls[id]->setEnabled(enable);
}

void COrbanelDlg::ShowError(const char* text) {
    platform::ShowMessageBox(text, QCoreApplication::applicationName().toStdString(), platform::MessageBoxIcon::Error);
}

// Gain 16 checks the third button, while a gain of 2 leaves all four clear.
void COrbanelDlg::ShowSettings() {
    // Radio buttons are exclusive: unchecking all four (a gain none of them shows) needs that off.
    for (const auto& r : kRanges) m_Controls[r.id]->setAutoExclusive(false);
    for (const auto& r : kRanges) m_Controls[r.id]->setChecked(r.gain == m_Settings.InputGain);
    // Needed again so that a click on one range clears the others.
    for (const auto& r : kRanges) m_Controls[r.id]->setAutoExclusive(true);
    m_Controls[IDC_IEPE_LEFT]->setChecked(m_Settings.LeftPower == 1);
    m_Controls[IDC_IEPE_RIGHT]->setChecked(m_Settings.RightPower == 1);
}

// Connects or disconnects, depending on m_bConnected. Override cursors stack in Qt, so every path
// has to reach the restore at the end; an early return would leave the wait cursor on.
void COrbanelDlg::ToggleConnection(bool showErrors) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_bConnected) {
        m_bConnected = false;
        EnableSettings(false);
        m_pConnect->setText(QStringLiteral("Connect"));
        m_DaqDevice.Close(false);
        m_Sleep(kAfterConnectMs);
    } else {
        m_DaqDevice.Reopen();
        m_Sleep(kAfterConnectMs);
        // A listed module counts as reached even when another program holds it: the reading
        // below then fails with the box that says so.
        if (m_DaqDevice.DeviceCount() == 0) {
            if (showErrors)
                ShowError(
                    "Failure connecting to the Tormelin-200 - make sure that the drivers are installed and it is "
                    "connected to the USB port.");
        } else {
            m_pConnect->setText(QStringLiteral("Disconnect"));
            m_bConnected = true;
            // Makes OnInputSetting ignore clicks until the configuration has been written and read
            // back.
            m_bConnecting = true;
            EnableSettings(true);
            m_DaqDevice.WriteInputConfig(m_Settings);
            m_Sleep(kAfterWriteMs);
            // The result of the write above is not looked at: this reading decides whether the
            // connection stands, and on success the controls follow m_Settings as it is after the
            // read.
            if (m_DaqDevice.ReadInputConfig(&m_Settings)) {
                ShowSettings();
            } else {
                if (showErrors)
                    ShowError("Failure reading the device configuration. Device may be in use by another application.");
                // Flag, controls and button text go back together, so that the next click on the
                // button connects again instead of disconnecting.
                m_bConnected = false;
                EnableSettings(false);
                m_pConnect->setText(QStringLiteral("Connect"));
            }
            m_bConnecting = false;
        }
    }
    QApplication::restoreOverrideCursor();
}

void COrbanelDlg::OnConnect() { ToggleConnection(true); }

void COrbanelDlg::OnInputSetting() {
    // After a disconnect the link still counts as open: a click then must not reach the module
    // either (the controls are disabled, so only a direct call gets here).
    if (!m_DaqDevice.IsOpen() || m_bConnecting || !m_bConnected) return;
    // With no range checked, as after reading a gain that has no button, the loop leaves InputGain
    // alone, and a click on a power box sends the old gain again.
    for (const auto& r : kRanges)
        if (m_Controls[r.id]->isChecked()) m_Settings.InputGain = r.gain;
    m_Settings.LeftPower = m_Controls[IDC_IEPE_LEFT]->isChecked() ? 1 : 0;
    m_Settings.RightPower = m_Controls[IDC_IEPE_RIGHT]->isChecked() ? 1 : 0;
    // m_Settings keeps the new choice even if the write fails, so OnCancel saves what the controls
    // show.
    if (!m_DaqDevice.WriteInputConfig(m_Settings))
        ShowError("Failure sending setup parameters to the device. Device may be in use by another application.");
}

// Saves under the names the constructor reads, whether or not a module was ever connected. The
// base class's reject must be named in full, since a plain reject() would come back here without
// end.
void COrbanelDlg::OnCancel() {
    if (m_bConnected) m_DaqDevice.Close(false);
    WriteRegistrySetting("InputGain", std::to_string(m_Settings.InputGain));
    WriteRegistrySetting("IEPE_Left", std::to_string(m_Settings.LeftPower));
    WriteRegistrySetting("IEPE_Right", std::to_string(m_Settings.RightPower));
    QDialog::reject();
}

// Qt calls this for Escape and for closing the window, so both save the settings.
void COrbanelDlg::reject() { OnCancel(); }

void COrbanelDlg::keyPressEvent(QKeyEvent* event) {
    // Enter ends the dialog without saving; the destructor closes the link.
    if (!event->modifiers() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    // Other keys keep Qt's handling, which turns Escape into reject().
    QDialog::keyPressEvent(event);
}
