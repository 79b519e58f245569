#pragma once
// Sets the application palette's four button colours for a test, as a system colour change
// would, and puts the palette back when the object goes. Header only; needs a QApplication.
#include <QApplication>
#include <QPalette>

namespace testing_support {

class ButtonColours {
public:
    ButtonColours() : m_Original(QApplication::palette()) {}
    ~ButtonColours() { QApplication::setPalette(m_Original); }
    ButtonColours(const ButtonColours&) = delete;
    ButtonColours& operator=(const ButtonColours&) = delete;

    // Face, highlight, shadow and text: the palette's Button, Light, Dark and ButtonText.
    static void Set(QColor face, QColor light, QColor dark, QColor text) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Button, face);
        palette.setColor(QPalette::Light, light);
        palette.setColor(QPalette::Dark, dark);
        palette.setColor(QPalette::ButtonText, text);
        QApplication::setPalette(palette);
    }

private:
    QPalette m_Original;
};

}  // namespace testing_support
