/*
 * Lets the user pick a data format and a channel for an export and stores both in the caller's
 * settings record. DoModal fills the two lists from the record before the dialog runs, and OK
 * copies the selections back. The format is handled by its position in the list, the channel by
 * the number attached to its item. Cancel writes nothing.
 */
#include "wavedata/CFileExportDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/ImportSettings.h"

using platform::DialogControlKind;

CFileExportDlg::CFileExportDlg(ExportSettings* settings, unsigned waveChannels, QWidget* parent)
    : QDialog(parent), m_pSettings(settings), m_Channels(waveChannels) {
    setWindowTitle(QStringLiteral("File Export Options"));
    setFixedSize(380, 180);
    platform::BuildDialogControls(*this, {{DialogControlKind::GroupBox, 0, "Export Options", 10, 8, 360, 116},
                                          {DialogControlKind::Text, 0, "Data Format", 26, 40, 140, 20},
                                          {DialogControlKind::DropList, kFormatList, "", 170, 36, 186, 26},
                                          {DialogControlKind::Text, 0, "Channel to Export", 26, 80, 140, 20},
                                          {DialogControlKind::DropList, kChannelList, "", 170, 76, 186, 26},
                                          {DialogControlKind::DefaultButton, kOkButton, "OK", 10, 140, 90, 28},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 110, 140, 90, 28},
                                          {DialogControlKind::Button, kHelpButton, "Help...", 280, 140, 90, 28}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
}

int CFileExportDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CFileExportDlg::OnInitDialog() {
    std::vector<std::pair<std::string, int>> formats;
    // Items are added in code order from 0, so an item's position equals its code. The selection
    // below and OnOK rely on this when they use the list index as the format.
    for (int code = 0; code < kSampleDataTypeCount; ++code) formats.emplace_back(kSampleDataTypeNames[code], code);
    platform::FillDropList(*this, kFormatList, formats);
    if (auto* list = platform::FindControl<QComboBox>(this, kFormatList))
        list->setCurrentIndex(m_pSettings->DataFormat);
    std::vector<std::pair<std::string, int>> channels = {{"Left", 0}};
    // Any channel count other than 2 offers just the left channel.
    if (m_Channels == 2) channels.emplace_back("Right", 1);
    platform::FillDropList(*this, kChannelList, channels);
    platform::SelectDropListData(*this, kChannelList, m_pSettings->Channel);
    // The record may hold a channel this wave does not offer, such as 1 from an earlier stereo
    // export when the wave is now mono. If that leaves nothing selected, the left channel is
    // chosen.
    if (platform::GetDropListSelection(*this, kChannelList) < 0) platform::SelectDropListData(*this, kChannelList, 0);
}

void CFileExportDlg::OnOK() {
    // With no item selected the index is -1. The test keeps that from being cast to a large
    // unsigned format and leaves the record's value in place.
    if (auto* list = platform::FindControl<QComboBox>(this, kFormatList); list && list->currentIndex() >= 0)
        m_pSettings->DataFormat = uint16_t(list->currentIndex());
    const int channel = platform::GetDropListSelection(*this, kChannelList);
    if (channel >= 0) m_pSettings->Channel = uint16_t(channel);
    accept();
}
