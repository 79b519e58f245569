#pragma once
// The system's button colours, which owner-drawn windows paint with, taken from the
// application's Qt palette: button face is Button, highlight is Light, shadow is Dark, text is
// ButtonText. When the palette changes (a desktop theme change, or QApplication::setPalette),
// every handler registered with OnSystemColoursChanged runs: the colour-change notice that
// tells owners to reload what they coloured from these. GUI thread only.
#include <QObject>
#include <cstdint>
#include <functional>

namespace platform {

enum class SystemColourRole { ButtonFace, ButtonHighlight, ButtonShadow, ButtonText };

// 0x00BBGGRR, from the application palette's active group.
uint32_t SystemColour(SystemColourRole role);

// Runs `handler` after every palette change for as long as `owner` lives.
void OnSystemColoursChanged(QObject* owner, std::function<void()> handler);

}  // namespace platform
