#pragma once
// The colour buttons of option dialogs and pages: a button that opens the colour dialog and the
// swatch beside it (a framed text control) that shows the colour. The dialog finds both by
// their control ids (ModalDialog.h). Colours are 0x00BBGGRR values. GUI thread only.
#include <cstdint>

class QWidget;

namespace platform {

// Makes the button (`text`, `buttonWidth` wide at x, y) and its swatch to the right of it.
void BuildColourButton(QWidget& dialog, int button, int swatch, const char* text, int x, int y, int buttonWidth);
// Gives an existing text control the swatch's look: framed and filled with its own colour.
void PrepareColourSwatch(QWidget& dialog, int swatch);
// Fills the swatch with `colour`; nothing when the dialog has no such control.
void PaintColourSwatch(QWidget& dialog, int swatch, uint32_t colour);
// The colour dialog on `colour` (all colours offered, opened full); on OK the choice is stored
// in `colour` and the answer is true. Runs through RunModalDialog, so tests answer it.
bool ChooseColour(QWidget& parent, uint32_t& colour);

}  // namespace platform
