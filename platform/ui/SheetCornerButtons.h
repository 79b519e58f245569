#pragma once
// The "Help" and "&Defaults" push buttons that settings sheets put at their bottom left: in the
// sheet's font, never the default button, "Help" from x 10 to 90 and "&Defaults" from 100 to 180
// on the row and at the height of OK. The sheet owns the buttons (they are its children). GUI
// thread only.
#include <functional>

class QPushButton;

namespace platform {

class PropertySheet;

class SheetCornerButtons {
public:
    // Makes both buttons on `sheet` with their control ids and click handlers.
    void Create(PropertySheet& sheet, int helpId, int defaultsId, std::function<void()> onHelp,
                std::function<void()> onDefaults);
    // Puts them on OK's row; nothing before Create. Call from the sheet's OnSheetLayout.
    void Place(const PropertySheet& sheet);

private:
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pDefaults = nullptr;
};

}  // namespace platform
