/*
 * Edits a peak threshold in two linked units and a hold-off time. DoModal loads the caller's
 * values into the edits and runs the dialog; from then on a change in the linear or the dB edit
 * rewrites the other through the calibration's conversion, with m_bGuard stopping the rewrite from
 * coming back as a new edit. OnOK reads the linear edit, so a threshold typed in dB reaches the
 * caller as the linear text it was converted to.
 */
#include "analysis/CExportPeakLevelsDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "analysis/LevelConversions.h"
#include "analysis/PeakEventScan.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/ModalDialog.h"

namespace {

QString Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// Gives 0 for text without a leading number, which OnOK then refuses as not above zero.
float Number(const QLineEdit* edit) { return float(std::atof(edit->text().toLatin1().constData())); }

// Whether the edit starts with a number (as atof reads one), and which.
bool ParsedNumber(const QLineEdit* edit, float* value) {
    // Kept in a local because end points into these bytes and is compared with their start below.
    const QByteArray text = edit->text().toLatin1();
    char* end = nullptr;
    const double v = std::strtod(text.constData(), &end);
    // strtod leaves end at the start when it converted nothing, as for an empty edit or a lone
    // minus sign; 12abc still counts as 12.
    if (end == text.constData()) return false;
    *value = float(v);
    return true;
}

}  // namespace

CExportPeakLevelsDlg::CExportPeakLevelsDlg(QWidget* parent, float* threshold, float* holdOffMs,
                                           const CalibrationSettings& calibration)
    : QDialog(parent), m_pThreshold(threshold), m_pHoldOff(holdOffMs), m_Calibration(calibration) {
    setWindowTitle(QStringLiteral("Export Peak Values"));
    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel(QStringLiteral("This utility is intended for impulse type events.  It will search the selected "
                                  "wave data for peak levels that exceed the specified threshold and write them "
                                  "to a text file along with a time stamp."),
                   this);
    note->setWordWrap(true);
    platform::SetControlId(note, 2301);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    m_pLinearCaption = new QLabel(this);
    m_pDbCaption = new QLabel(this);
    platform::SetControlId(m_pLinearCaption, kLinearCaptionId);
    platform::SetControlId(m_pDbCaption, kDbCaptionId);
    m_pLinear = new QLineEdit(this);
    m_pDb = new QLineEdit(this);
    m_pHoldOffEdit = new QLineEdit(this);
    platform::SetControlId(m_pLinear, kLinearId);
    platform::SetControlId(m_pDb, kDbId);
    platform::SetControlId(m_pHoldOffEdit, kHoldOffId);
    auto* holdOffCaption = new QLabel(QStringLiteral("Peak detection \"Hold Off Time\" (msec)"), this);
    platform::SetControlId(holdOffCaption, 2299);
    grid->addWidget(m_pLinearCaption, 0, 0);
    grid->addWidget(m_pLinear, 0, 1);
    grid->addWidget(m_pDbCaption, 1, 0);
    grid->addWidget(m_pDb, 1, 1);
    grid->addWidget(holdOffCaption, 2, 0);
    grid->addWidget(m_pHoldOffEdit, 2, 1);
    layout->addLayout(grid);
    auto* holdNote = new QLabel(QStringLiteral("After a peak is found, the search resumes once the hold off time has "
                                               "passed, so that one impulse is reported once."),
                                this);
    holdNote->setWordWrap(true);
    layout->addWidget(holdNote);
    auto* row = new QHBoxLayout;
    auto* start = new QPushButton(QStringLiteral("Start..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    platform::SetControlId(start, kStartId);
    platform::SetControlId(cancel, kCancelId);
    start->setDefault(true);
    row->addStretch();
    row->addWidget(start);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(start, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for text set by code, which is why the handlers and OnInitDialog need
    // m_bGuard.
    connect(m_pLinear, &QLineEdit::textChanged, this, [this] { OnLinearThresholdChange(); });
    connect(m_pDb, &QLineEdit::textChanged, this, [this] { OnDbThresholdChange(); });
    // As wide as the texts were written for, and as tall as the wrapped texts need at that width.
    resize(520, heightForWidth(520) > 0 ? heightForWidth(520) : sizeHint().height());
}

void CExportPeakLevelsDlg::OnInitDialog() {
    // Held while the edits are filled, so that the dB text, rounded to three decimals, is not
    // converted back over the threshold just shown.
    m_bGuard = true;
    const PeakExportUnits captions = PeakThresholdCaptions(m_Calibration);
    m_pLinearCaption->setText(QString::fromStdString(captions.linear));
    m_pDbCaption->setText(QString::fromStdString(captions.db));
    m_pLinear->setText(Printed("%6.6f", *m_pThreshold));
    m_pDb->setText(Printed("%6.3f", LevelToDb(m_Calibration, *m_pThreshold)));
    m_pHoldOffEdit->setText(Printed("%6.3f", *m_pHoldOff));
    m_bGuard = false;
}

// Runs on each change of the linear text. While the user is between numbers, for example with the
// edit cleared, the dB edit keeps its last value.
void CExportPeakLevelsDlg::OnLinearThresholdChange() {
    float linear = 0.0f;
    // An edit holding no number leaves the other as it is.
    if (m_bGuard || !ParsedNumber(m_pLinear, &linear)) return;
    // The setText below raises textChanged for the dB edit at once; the guard makes
    // OnDbThresholdChange return, so the user's own text is not reformatted while being typed.
    m_bGuard = true;
    m_pDb->setText(Printed("%6.3f", LevelToDb(m_Calibration, linear)));
    m_bGuard = false;
}

void CExportPeakLevelsDlg::OnDbThresholdChange() {
    float db = 0.0f;
    if (m_bGuard || !ParsedNumber(m_pDb, &db)) return;
    m_bGuard = true;
    // Six decimals limit how small a level can get through: a dB entry worth 0.0000004 puts
    // 0.000000 in the linear edit, and OnOK refuses that as zero.
    m_pLinear->setText(Printed("%6.6f", DbToLevel(m_Calibration, db)));
    m_bGuard = false;
}

void CExportPeakLevelsDlg::OnOK() {
    const float threshold = Number(m_pLinear);
    // The negated test refuses NaN along with zero and negative numbers.
    if (!(threshold > 0.0f)) {
        platform::ShowErrorMessage("The Threshold must be greater than zero");
        return;
    }
    *m_pThreshold = threshold;
    const float holdOff = Number(m_pHoldOffEdit);
    if (!(holdOff > 0.0f)) {
        platform::ShowErrorMessage("The Hold Off Time must be greater than zero");
        return;
    }
    *m_pHoldOff = holdOff;
    accept();
}

int CExportPeakLevelsDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}
