/*
 * Lays out the DTMF settings form and passes the settings between the caller's group and the
 * controls. The base class runs the dialog: it calls OnInitDialog before showing it and OnOK when
 * OK is clicked.
 */
#include "audio/CDTMF.h"

#include "audio/WaveformDialogForms.h"

namespace {
using K = platform::DialogControlKind;
using I = DtmfIds;
}  // namespace

// Labels and group boxes have id 0 because they take no part in the form; only controls with an id
// are read back. The base adds its button row below the 190 pixels given here.
CDTMF::CDTMF(DtmfSettings* settings, QWidget* parent)
    : CGeneratorDialog(I::kDialog, "DTMF Signal settings", I::kHelpContext, 380, 190,
                       {{K::GroupBox, 0, "DTMF Pulse Parameters", 10, 8, 360, 174},
                        {K::Text, 0, "DTMF Key String", 24, 32, 170, 20},
                        {K::Edit, I::kKeyString, "", 200, 30, 156, 22},
                        {K::Text, 0, "Pulse Width (msec)", 24, 62, 170, 20},
                        {K::Edit, I::kPulseWidth, "", 200, 60, 90, 22},
                        {K::Text, 0, "Interpulse Spacing (msec)", 24, 92, 170, 20},
                        {K::Edit, I::kSpacing, "", 200, 90, 90, 22},
                        {K::Text, 0, "Twist (dB)", 24, 122, 170, 20},
                        {K::Edit, I::kTwist, "", 200, 120, 90, 22},
                        {K::CheckBox, I::kRepeat, "Repeat Key String Continuously", 24, 152, 300, 20}},
                       parent),
      m_pSettings(settings) {}

void CDTMF::OnInitDialog() { ShowForm(WaveformDialogForms::FillDtmf(*m_pSettings)); }

// The store's result decides the ending: an empty string closes the dialog, a message keeps it
// open.
void CDTMF::OnOK() { FinishOK(WaveformDialogForms::StoreDtmf(ReadForm(), *m_pSettings)); }
