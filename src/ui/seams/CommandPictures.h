// ImageList1: the command pictures of the menus and the toolbar (indexes 0 to
// kCommandPictureCount - 1), plus the program's own icon used for the window and the tray. Each
// comes as drawn and doubled pixel for pixel, for screens scaled to twice the size.
#pragma once

#include <QIcon>

constexpr int kCommandPictureCount = 35;

// The picture with the given index; an empty icon outside them.
QIcon CommandPicture(int index);
// The program's icon (frame window, tray icon, About box).
QIcon ProgramIcon();
