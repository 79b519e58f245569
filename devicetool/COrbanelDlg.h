#pragma once
// The device control utility's one dialog: connects to the Tormelin-200, shows and sets its
// input range and the transducer power of each channel, and keeps the settings for the user
// (UtilitySettingsStore). The controls carry their dialog ids (Control). Boxes go through the
// message box service with the program's name as caption. GUI thread only.
#include <QDialog>
#include <map>

#include "devicelink/client/DaqInputSettings.h"
#include "devicelink/client/TrevlinkFunctions.h"
#include "devicetool/TDaqDevice.h"

class QAbstractButton;
class QPushButton;

class COrbanelDlg : public QDialog {
public:
    enum ControlId {
        IDC_CONNECT = 1000,
        IDC_RANGE_10V = 1021,
        IDC_RANGE_2V5 = 1022,
        IDC_RANGE_625MV = 1023,
        IDC_RANGE_156MV = 1024,
        IDC_IEPE_LEFT = 1025,
        IDC_IEPE_RIGHT = 1026,
    };

    // Reads the saved settings; the link is not touched until OnInitDialog.
    COrbanelDlg(const devicelink::TrevlinkFunctions& link, devicelink::LinkSleep sleep, QWidget* parent = nullptr);

    // Sets the icons, disables the settings and connects without error boxes.
    void OnInitDialog();
    // OnInitDialog, then runs the dialog modally.
    int DoModal();

    void OnConnect();
    // A click on one of the six setting controls: writes the settings the controls show.
    void OnInputSetting();
    // Esc, the close box or Alt+F4: closes the link when connected, saves the settings and ends.
    void OnCancel();

    QAbstractButton* Control(int id) const;
    const devicelink::DaqInputSettings& Settings() const { return m_Settings; }
    bool Connected() const { return m_bConnected; }
    bool Connecting() const { return m_bConnecting; }
    TDaqDevice& Device() { return m_DaqDevice; }

    // The dialog's size from its dialog units and the font's average character size.
    static QSize DialogUnitsToPixels(const QFontMetrics& metrics, int x, int y);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ToggleConnection(bool showErrors);
    void EnableSettings(bool enable);
    void ShowSettings();
    void ShowError(const char* text);

    std::map<int, QAbstractButton*> m_Controls;
    QPushButton* m_pConnect = nullptr;
    TDaqDevice m_DaqDevice;
    devicelink::DaqInputSettings m_Settings{0, 0, 0};
    bool m_bConnected = false;
    bool m_bConnecting = false;
    devicelink::LinkSleep m_Sleep;
};
