/*
 * Pairs a push button with a label whose background shows a colour, and lets the user pick a new
 * one. Building creates both controls and prepares the label; painting changes only its palette,
 * so the label must have been prepared for the colour to fill it. The chooser touches no swatch:
 * the caller repaints it with the new value.
 */
#include "platform/ui/ColourSwatch.h"

#include <QColorDialog>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/RgbColour.h"

namespace platform {

void BuildColourButton(QWidget& dialog, int button, int swatch, const char* text, int x, int y, int buttonWidth) {
    using K = DialogControlKind;
    // With x at 10 and a buttonWidth of 80 the swatch starts at 96, six pixels past the button's
    // right edge.
    BuildDialogControls(dialog, {{K::Button, button, text, x, y, buttonWidth, 26},
                                 {K::Text, swatch, "", x + buttonWidth + 6, y + 2, 28, 22}});
    PrepareColourSwatch(dialog, swatch);
}

void PrepareColourSwatch(QWidget& dialog, int swatch) {
    QWidget* control = FindControl(&dialog, swatch);
    if (!control) return;
    control->setAutoFillBackground(true);
    if (auto* frame = qobject_cast<QLabel*>(control)) frame->setFrameShape(QFrame::Box);
}

void PaintColourSwatch(QWidget& dialog, int swatch, uint32_t colour) {
    QWidget* control = FindControl(&dialog, swatch);
    if (!control) return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    control->setPalette(palette);
    control->update();
}

bool ChooseColour(QWidget& parent, uint32_t& colour) {
    QColorDialog dialog(ToQColor(colour), &parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModalDialog(dialog) != QDialog::Accepted) return false;
    colour = FromQColor(dialog.currentColor());
    return true;
}

}  // namespace platform
