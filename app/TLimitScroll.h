#pragma once
// TLimitScroll: the spin scroller beside a numeric edit field in option dialogs and plot control
// strips. Its upper arrow raises the number in the field by a step and its lower arrow lowers it,
// by adding or multiplying, within a maximum and a minimum, and writes the number back in its
// format; the field's own text change then tells the owner.
//
// The scroll bar keeps no position of its own: the field holds the value, and the bar goes back
// to its middle after every use, so that both arrows always work. It is made hidden; the owner
// places and shows it beside its field. The field is not owned. GUI thread only.
#include <QScrollBar>
#include <cstdint>

#include "plots/LimitScrollStep.h"

class QLineEdit;

class TLimitScroll : public QScrollBar {
    Q_OBJECT
public:
    // A vertical scroll bar in `parent` with control id `id` (its object name), bound to `edit`;
    // mode add and format "%1.0f".
    TLimitScroll(QWidget* parent, int id, QLineEdit* edit, float maximum, float minimum, float step);

    // One step up (the upper arrow) or down (the lower arrow).
    void StepUp();
    void StepDown();
    // The format of `decimals` decimals (LimitScrollPrecisionFormat).
    void SetPrecision(int decimals);
    // The format written from now on: a printf form with one floating-point conversion, at most
    // five characters.
    void SetFormat(const char* format);
    const char* GetFormat() const { return m_Format; }

    QLineEdit* m_pEdit;
    float m_Maximum;
    float m_Minimum;
    float m_Step;
    int32_t m_Mode = kLimitScrollAdd;

private:
    void OnAction(int action);

    char m_Format[6] = "%1.0f";
};
