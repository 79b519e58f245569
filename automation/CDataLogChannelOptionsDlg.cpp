/*
 * Shows one channel's logging settings and takes the user's edits back into the same record.
 * ShowRecord moves data from the record to the controls and Validate moves it back, while the item
 * ticks also go into the record whenever the enabled state is refreshed. The controls exist only
 * once OnInitDialog has run, which is why Validate accepts a page that was never opened. Work that
 * reaches beyond this page, such as copying settings to other channels, is passed on through
 * callbacks that may be left unset.
 */
#include "automation/CDataLogChannelOptionsDlg.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "automation/DataLogFile.h"
#include "automation/DataLogItems.h"
#include "automation/DataLogSheetRules.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

constexpr int kListColumnWidth = 280;

// The buffer holds any finite float in the formats used here: at most a sign, 39 digits, the point
// and four decimals, 45 characters. The width of 6 pads short numbers, so 1.5 with "%6.2f" gives
// two spaces and "1.50".
std::string Formatted(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

void ShowError(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Error);
}

}  // namespace

// Only the pointer is kept, so the record must outlive the page, and edits land directly in the
// caller's data.
CDataLogChannelOptionsDlg::CDataLogChannelOptionsDlg(int channel, DataLogChannelSettings* record)
    : platform::PropertyPage("Channel Options"), m_Channel(channel), m_pRecord(record) {}

void CDataLogChannelOptionsDlg::OnInitDialog() {
    setMinimumSize(700, 492);
    platform::BuildDialogControls(
        *this,
        {{DialogControlKind::CheckBox, kEnableBox, "Enable Logging for this channel", 12, 10, 316, 22},
         {DialogControlKind::Text, 0, "Select one or more parameters to write to the data logging file", 12, 38, 316,
          34},
         {DialogControlKind::GroupBox, 0, "Logging Interval", 340, 8, 352, 226},
         {DialogControlKind::RadioButton, kEveryUpdateRadio, "As Often As Possible (each FFT update)", 352, 30, 328, 22,
          true},
         {DialogControlKind::RadioButton, kIntervalRadio, "Specific Intervals", 352, 54, 200, 22},
         {DialogControlKind::Text, 0, "Interval (seconds)", 372, 84, 130, 18},
         {DialogControlKind::Edit, kIntervalEdit, "", 506, 80, 80, 24},
         {DialogControlKind::CheckBox, kResetAverageBox, "Reset Spectral Average each interval", 352, 110, 328, 22},
         {DialogControlKind::CheckBox, kResetPeakHoldBox, "Reset Peak Hold each Interval *", 352, 134, 328, 22},
         {DialogControlKind::Text, 0,
          "Note:  It is not always possible to meet the desired interval due to the block oriented nature of the "
          "FFT process.  The actual interval will be at least as long as the value entered.",
          352, 160, 328, 72},
         {DialogControlKind::GroupBox, 0, "Logging Threshold Conditions", 340, 242, 352, 142},
         {DialogControlKind::CheckBox, kApplyThresholdBox, "Apply", 352, 264, 100, 22},
         {DialogControlKind::Text, 0, "Threshold type - logging will only occur if condition exceeded", 352, 288, 328,
          34},
         {DialogControlKind::DropList, kThresholdTypeList, "", 352, 324, 328, 24},
         {DialogControlKind::Text, 0, "Threshold Level", 352, 356, 110, 18},
         {DialogControlKind::Edit, kThresholdEdit, "", 466, 352, 100, 24},
         {DialogControlKind::Button, kSetMarkersButton, "Set Markers", 340, 394, 140, 26},
         {DialogControlKind::Button, kCopyToAllButton, "Copy these settings to all channels", 340, 426, 352, 26},
         {DialogControlKind::Button, kViewFileButton, "View Output File...", 340, 458, 172, 26},
         {DialogControlKind::Button, kViewFolderButton, "View Data Logging Folder...", 520, 458, 172, 26},
         {DialogControlKind::Text, 0, "* Peak Hold must be enabled", 12, 464, 316, 18}});
    // The long texts wrap inside their rectangles.
    for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(true);
    // The list is a child of the page, so Qt deletes it with the page; m_pList stays null until
    // this point.
    m_pList = new QTreeWidget(this);
    platform::SetControlId(m_pList, kItemList);
    m_pList->setColumnCount(1);
    m_pList->setHeaderLabels({QStringLiteral(" ")});
    m_pList->setRootIsDecorated(false);
    m_pList->header()->setStretchLastSection(false);
    m_pList->setColumnWidth(0, kListColumnWidth);
    m_pList->setGeometry(12, 76, 316, 380);
    m_pList->show();

    std::vector<std::pair<std::string, int>> types;
    // Each label travels with its item number, which lets ShowRecord select the type by the stored
    // value and not by its place in the list.
    for (const DataLogListRow& type : DataLogThresholdTypes()) types.emplace_back(type.label, type.item);
    platform::FillDropList(*this, kThresholdTypeList, types);

    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    // `clicked` is emitted for the user's clicks but not for setChecked, so filling the controls
    // from the record doesn't set off these handlers.
    connect(button(kEnableBox), &QAbstractButton::clicked, this, [this] { UpdateEnabledControls(); });
    connect(button(kApplyThresholdBox), &QAbstractButton::clicked, this, [this] { UpdateEnabledControls(); });
    for (int id : {kEveryUpdateRadio, kIntervalRadio})
        connect(button(id), &QAbstractButton::clicked, this, [this] { UpdateIntervalEdit(); });
    connect(button(kSetMarkersButton), &QAbstractButton::clicked, this, [this] {
        if (m_OnSetMarkers) m_OnSetMarkers(m_Channel);
    });
    connect(button(kCopyToAllButton), &QAbstractButton::clicked, this, [this] {
        // Validate comes first because it also stores this page's edits in the record; the
        // callback therefore runs only with checked, current settings.
        if (Validate() && m_OnCopyToAll) m_OnCopyToAll(*this);
    });
    connect(button(kViewFileButton), &QAbstractButton::clicked, this, [this] {
        // The file name is read from the record at the click, so a name changed since the page was
        // built is the one used.
        if (m_OnViewFile) m_OnViewFile(std::string(FixedText(m_pRecord->LogFileName)));
    });
    connect(button(kViewFolderButton), &QAbstractButton::clicked, this, [this] {
        if (m_OnViewFolder) m_OnViewFolder();
    });
    // Has to come last: it needs the list, the filled threshold types and all the controls to be
    // in place.
    ShowRecord();
}

// Rebuilds the rows from the record, so ticks not yet stored by StoreItemChecks are lost.
void CDataLogChannelOptionsDlg::FillItemList() {
    m_pList->clear();
    for (const DataLogListRow& row : kDataLogItemRows) {
        auto* item = new QTreeWidgetItem(m_pList, QStringList{QString::fromUtf8(row.label)});
        // The row carries its index into the record's Items array, so the order of display need
        // not match the order in the record.
        item->setData(0, Qt::UserRole, row.item);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_pRecord->Items[row.item] ? Qt::Checked : Qt::Unchecked);
    }
}

// Only rows present in the list are written. An empty list, as before the first fill, changes
// nothing in the record and returns 0.
int CDataLogChannelOptionsDlg::StoreItemChecks() {
    int checked = 0;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_pList->topLevelItem(i);
        const int item = row->data(0, Qt::UserRole).toInt();
        // The number read back is used as an array index below, so anything outside 0 to
        // kDataLogItems - 1 is passed over and not counted.
        if (item < 0 || item >= kDataLogItems) continue;
        const bool on = row->checkState(0) == Qt::Checked;
        m_pRecord->Items[item] = on ? 1 : 0;
        checked += on ? 1 : 0;
    }
    return checked;
}

void CDataLogChannelOptionsDlg::ShowRecord() {
    const DataLogChannelSettings& r = *m_pRecord;
    // The list must be filled before UpdateEnabledControls runs at the end. That method starts by
    // storing the visible ticks, so rows left from an earlier state would overwrite the items of a
    // record that has just been changed.
    FillItemList();
    platform::SetControlChecked(*this, kEnableBox, r.Enable != 0);
    // Any nonzero IntervalFlag selects the specific interval, so exactly one of the two radio
    // buttons is set.
    platform::SetControlChecked(*this, kEveryUpdateRadio, r.IntervalFlag == 0);
    platform::SetControlChecked(*this, kIntervalRadio, r.IntervalFlag != 0);
    platform::SetControlText(*this, kIntervalEdit, Formatted("%6.2f", r.IntervalSecs));
    platform::SetControlChecked(*this, kResetAverageBox, r.bResetAverage != 0);
    platform::SetControlChecked(*this, kResetPeakHoldBox, r.bResetPeakHold != 0);
    platform::SetControlChecked(*this, kApplyThresholdBox, r.bApplyThreshold != 0);
    platform::SetControlText(*this, kThresholdEdit, Formatted("%6.4f", r.ThresholdLevel));
    platform::SelectDropListData(*this, kThresholdTypeList, r.ThresholdType);
    UpdateEnabledControls();
}

// Brings every control in line with the channel's check box, and the threshold fields also with
// "Apply". It reads the controls and not the record's flags, since a click reaches the record only
// through Validate.
void CDataLogChannelOptionsDlg::UpdateEnabledControls() {
    auto enable = [this](int id, bool on) {
        if (QWidget* control = platform::FindControl(this, id)) control->setEnabled(on);
    };
    // The user's ticks are kept in the record before the list is refilled or disabled, so that
    // a click on "Apply" or on the channel's check box never takes them back.
    StoreItemChecks();
    const bool enabled = platform::IsControlChecked(*this, kEnableBox);
    if (enabled) FillItemList();
    m_pList->setEnabled(enabled);
    for (int id : {kEveryUpdateRadio, kIntervalRadio, kSetMarkersButton, kCopyToAllButton, kViewFolderButton,
                   kApplyThresholdBox, kResetAverageBox, kResetPeakHoldBox})
        enable(id, enabled);
    // The view button also depends on the file itself: the record's log file must be readable at
    // this moment. It is checked only when this method runs, so a file created later doesn't
    // enable the button by itself.
    const bool readable = DataLogFile::CanRead(std::string(FixedText(m_pRecord->LogFileName)));
    enable(kViewFileButton, enabled && readable);
    const bool threshold = enabled && platform::IsControlChecked(*this, kApplyThresholdBox);
    enable(kThresholdEdit, threshold);
    enable(kThresholdTypeList, threshold);
    // The interval field has its own rule with the radio buttons, and a click on those needs only
    // this part.
    UpdateIntervalEdit();
}

void CDataLogChannelOptionsDlg::UpdateIntervalEdit() {
    const bool enabled = platform::IsControlChecked(*this, kEnableBox);
    if (QWidget* edit = platform::FindControl(this, kIntervalEdit))
        edit->setEnabled(enabled && !platform::IsControlChecked(*this, kEveryUpdateRadio));
}

// While the sheet is being set up the page may be left without any check, and Validate is not even
// called; afterwards a failed check keeps the user on the page.
bool CDataLogChannelOptionsDlg::OnKillActive() { return SheetIsInitialising() || Validate(); }

bool CDataLogChannelOptionsDlg::Validate() {
    // Without controls there is nothing to read, so the record stands as it is and the page counts
    // as valid.
    if (!IsInitialised()) return true;
    DataLogChannelSettings& r = *m_pRecord;
    // Fields are stored as they are read. If a check below fails, the enable flag and the item
    // ticks are already in the record, while the fields after the failed check keep their earlier
    // values.
    r.Enable = platform::IsControlChecked(*this, kEnableBox) ? 1 : 0;
    const int checked = StoreItemChecks();
    // A channel that doesn't log may have no items ticked; the rule holds only for an enabled one.
    if (r.Enable && checked == 0) {
        ShowError("You must select at least one data item.");
        return false;
    }
    r.IntervalFlag = platform::IsControlChecked(*this, kIntervalRadio) ? 1 : 0;
    // The interval text is read only when it is in use. With "As Often As Possible" chosen,
    // whatever stands in the field is ignored and the stored seconds are kept.
    if (r.IntervalFlag) {
        const std::optional<float> seconds = ReadDataLogInterval(platform::GetControlText(*this, kIntervalEdit));
        if (!seconds) {
            ShowError(kDataLogIntervalMessage);
            return false;
        }
        r.IntervalSecs = *seconds;
    }
    r.bApplyThreshold = platform::IsControlChecked(*this, kApplyThresholdBox) ? 1 : 0;
    // strtod takes the leading number and ignores the rest, so "2.5 dB" gives 2.5, and text with
    // no number at its start gives 0 without a message.
    r.ThresholdLevel = float(std::strtod(platform::GetControlText(*this, kThresholdEdit).c_str(), nullptr));
    r.ThresholdType = platform::GetDropListSelection(*this, kThresholdTypeList);
    r.bResetAverage = platform::IsControlChecked(*this, kResetAverageBox) ? 1 : 0;
    r.bResetPeakHold = platform::IsControlChecked(*this, kResetPeakHoldBox) ? 1 : 0;
    return true;
}
