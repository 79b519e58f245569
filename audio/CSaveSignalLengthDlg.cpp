/*
 * Lets the user repeat a signal a whole number of times in a saved file and shows the length that
 * results. The constructor turns frames into seconds and fills the list, OnInitDialog shows the
 * caller's multiplier, and OnOK writes the choice back through the caller's pointer, which must
 * outlive the dialog.
 */
#include "audio/CSaveSignalLengthDlg.h"

#include <QComboBox>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ConfigNumbers.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
}  // namespace

CSaveSignalLengthDlg::CSaveSignalLengthDlg(uint32_t frames, uint32_t rate, int* multiplier, QWidget* parent)
    : CGeneratorDialog(kDialog, "Signal Length Options", 0, 380, 118,
                       {
                           {K::Text, 0, "Default Length for this Signal (seconds)", 14, 16, 260, 20},
                           {K::Text, kDefaultLength, "", 280, 16, 86, 20},
                           {K::Text, 0, "Signal Length Mulitplier", 14, 48, 260, 20},
                           {K::DropList, kMultiplierList, "", 280, 46, 86, 24},
                           {K::Text, 0, "Total Wave File Length (seconds)", 14, 84, 260, 20},
                           {K::Text, kTotalLength, "", 280, 84, 86, 20},
                       },
                       parent),
      m_Seconds(rate != 0 ? double(frames) / rate : 0.0),
      m_pMultiplier(multiplier) {
    // An item's data equals its number, so the selection read back is the multiplier itself.
    std::vector<std::pair<std::string, int>> items;
    for (int n = 1; n <= kMaxMultiplier; ++n) items.push_back({std::to_string(n), n});
    platform::FillDropList(*this, kMultiplierList, items);
    // Connected after the filling, so adding the items does not recompute the total.
    if (auto* list = platform::FindControl<QComboBox>(this, kMultiplierList))
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateTotalLength(); });
}

void CSaveSignalLengthDlg::OnInitDialog() {
    platform::SetControlText(*this, kDefaultLength, FormatConfigFixed(m_Seconds, 6, 2));
    platform::SelectDropListData(*this, kMultiplierList, *m_pMultiplier);
    // Called directly, since selecting the item that is already current emits no change signal.
    UpdateTotalLength();
}

void CSaveSignalLengthDlg::UpdateTotalLength() {
    const int multiplier = platform::GetDropListSelection(*this, kMultiplierList);
    // 1.5 seconds times 3 shows 4.50; without a valid selection the total is 0.
    platform::SetControlText(*this, kTotalLength,
                             FormatConfigFixed(m_Seconds * (multiplier > 0 ? multiplier : 0), 6, 2));
}

void CSaveSignalLengthDlg::OnOK() {
    const int multiplier = platform::GetDropListSelection(*this, kMultiplierList);
    if (multiplier > 0) *m_pMultiplier = multiplier;
    accept();
}
