/*
 * Edits three consecutive floats of the FFT settings as text. Run points the dialog at the first
 * of them, OnInitDialog formats them into the edits, and OnOK sends the edited texts through
 * CheckParameters, which writes the record itself. The order Kaiser alpha, force width,
 * exponential constant is shared by kEditIds, the record and CheckParameters, and must be changed
 * in all of them together.
 */
#include "analysis/CSmoothingParametersDlg.h"

#include <QAbstractButton>
#include <cstddef>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/DialogFormText.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using K = platform::DialogControlKind;
using D = CSmoothingParametersDlg;

constexpr int kEditIds[3] = {D::kKaiserAlphaId, D::kForceWidthId, D::kExponentialId};
constexpr std::size_t kFieldChars = 256;

// The dialog edits the three parameters as one block of the record.
static_assert(offsetof(FftSettings, ForceWindowWidth) == offsetof(FftSettings, KaiserWindowAlpha) + sizeof(float));
// With 4-byte floats the second and third members must lie 4 and 8 bytes after KaiserWindowAlpha;
// a member put between them stops the build here instead of letting the dialog write into it.
static_assert(offsetof(FftSettings, ExponentialWindowTimeConstant) ==
              offsetof(FftSettings, KaiserWindowAlpha) + 2 * sizeof(float));

}  // namespace

CSmoothingParametersDlg::CSmoothingParametersDlg(QWidget* parent, float* windowParams)
    : QDialog(parent), m_pWindowParams(windowParams) {
    setWindowTitle(QStringLiteral("Advanced Smoothing Window Parameters"));
    setFixedSize(400, 176);
    platform::BuildDialogControls(*this, {
                                             {K::Text, 0, "Kaiser Window - Alpha Value", 14, 18, 270, 18},
                                             {K::Edit, kKaiserAlphaId, "", 296, 16, 90, 22},
                                             {K::Text, 0, "Force Window - Width (% of FFT)", 14, 52, 270, 18},
                                             {K::Edit, kForceWidthId, "", 296, 50, 90, 22},
                                             {K::Text, 0, "Exponential Window - Time Constant", 14, 86, 270, 18},
                                             {K::Edit, kExponentialId, "", 296, 84, 90, 22},
                                             {K::DefaultButton, kOkId, "OK", 130, 136, 80, 26},
                                             {K::Button, kCancelId, "Cancel", 218, 136, 80, 26},
                                             {K::Button, kHelpId, "Help", 306, 136, 80, 26},
                                             {K::Button, kDefaultsId, "Defaults", 14, 136, 80, 26},
                                         });
    // Ties a handler to a button by its control id; an id without a button is passed over.
    auto onClick = [this](int id, auto handler) {
        if (auto* button = platform::FindControl<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(kOkId, [this] { OnOK(); });
    onClick(kCancelId, [this] { reject(); });
    onClick(kHelpId, [] { platform::ShowHelpTopic(kHelpTopic); });
    onClick(kDefaultsId, [this] { OnDefaults(); });
}

// Passes only the address of the alpha; the dialog reaches the other two as elements 1 and 2,
// which the layout checks above allow.
bool CSmoothingParametersDlg::Run(QWidget* parent, FftSettings& fft) {
    CSmoothingParametersDlg dialog(parent, &fft.KaiserWindowAlpha);
    return dialog.DoModal() == QDialog::Accepted;
}

void CSmoothingParametersDlg::OnInitDialog() {
    for (int i = 0; i < 3; ++i)
        platform::SetControlText(*this, kEditIds[i], FormatConfigFixed(m_pWindowParams[i], 6, 2));
}

int CSmoothingParametersDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

// The three defaults lie inside the ranges CheckParameters accepts, and the record keeps its
// values until OK.
void CSmoothingParametersDlg::OnDefaults() {
    platform::SetControlText(*this, kKaiserAlphaId, "5.0");
    platform::SetControlText(*this, kForceWidthId, "50.0");
    platform::SetControlText(*this, kExponentialId, "10.0");
}

// The tests run in the order of the edits and stop at the first failure, so one message names one
// value. Zero is refused for alpha and the time constant while 100 is allowed; the width takes
// both 1 and 99.
std::string CSmoothingParametersDlg::CheckParameters(const std::string texts[3], float values[3]) {
    const double alpha = FormReal(texts[0], kFieldChars);
    const double width = FormReal(texts[1], kFieldChars);
    const double constant = FormReal(texts[2], kFieldChars);
    // Written so that a value that is no number (NaN) is refused too.
    if (!(alpha > 0.0 && alpha <= 100.0)) return "Kaiser Alpha value must be between 0 and 100";
    if (!(width >= 1.0 && width <= 99.0)) return "Force Window width must be between 1 and 99 percent";
    if (!(constant > 0.0 && constant <= 100.0)) return "Exponential Time Constant must be between 0 and 100";
    // Reached only when all three have passed, so a bad third value never leaves the first two
    // stored.
    values[0] = float(alpha);
    values[1] = float(width);
    values[2] = float(constant);
    return "";
}

void CSmoothingParametersDlg::OnOK() {
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = platform::GetControlText(*this, kEditIds[i]);
    // The record itself is the output, so no separate step copies the values after an empty
    // answer.
    const std::string failure = CheckParameters(texts, m_pWindowParams);
    if (!failure.empty()) {
        platform::ShowMessageBox(failure, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    accept();
}
