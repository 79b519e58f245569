#pragma once
// The utility's own pictures, drawn in code: the program icon (icon 140) and the picture of the
// module at the top right of the dialog (bitmap 139).
#include <QIcon>
#include <QPixmap>

// The icon at 16, 32 and 48 pixels.
QIcon OrbanelIcon();
// The module seen from the front: a dark case with the two input sockets and the USB port.
QPixmap OrbanelModulePicture();
