#include "app/TLimitScroll.h"

#include <QLineEdit>
#include <cstring>

namespace {

// The bar's only positions: it rests in the middle, so neither arrow is ever at its end.
constexpr int kRestPosition = 1;

}  // namespace

TLimitScroll::TLimitScroll(QWidget* parent, int id, QLineEdit* edit, float maximum, float minimum, float step)
    : QScrollBar(Qt::Vertical, parent), m_pEdit(edit), m_Maximum(maximum), m_Minimum(minimum), m_Step(step) {
    setObjectName(QString::number(id));
    setRange(0, 2 * kRestPosition);
    setPageStep(1);
    setValue(kRestPosition);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 10, 10);
    hide();
    connect(this, &QAbstractSlider::actionTriggered, this, &TLimitScroll::OnAction);
}

void TLimitScroll::OnAction(int action) {
    // The bar has moved its thumb for the action already; it goes back to rest, and the value
    // lives in the field alone.
    setSliderPosition(kRestPosition);
    if (action == QAbstractSlider::SliderSingleStepSub)
        StepUp();
    else if (action == QAbstractSlider::SliderSingleStepAdd)
        StepDown();
}

void TLimitScroll::StepUp() {
    if (!m_pEdit) return;
    const float v = ReadLimitScrollValue(m_pEdit->text().toStdString());
    m_pEdit->setText(
        QString::fromStdString(FormatLimitScrollValue(m_Format, LimitScrollStepUp(v, m_Step, m_Mode, m_Maximum))));
}

void TLimitScroll::StepDown() {
    if (!m_pEdit) return;
    const float v = ReadLimitScrollValue(m_pEdit->text().toStdString());
    m_pEdit->setText(
        QString::fromStdString(FormatLimitScrollValue(m_Format, LimitScrollStepDown(v, m_Step, m_Mode, m_Minimum))));
}

void TLimitScroll::SetPrecision(int decimals) { SetFormat(LimitScrollPrecisionFormat(decimals)); }

void TLimitScroll::SetFormat(const char* format) {
    // The format handed back from GetFormat is already in place.
    if (!format || format == m_Format) return;
    std::strncpy(m_Format, format, sizeof m_Format - 1);
    m_Format[sizeof m_Format - 1] = '\0';
}
