#pragma once

#include <QIcon>
#include <QImage>

// The program's own pictures, drawn by us and kept as source beside this file.
// Toolbar bitmaps by number (300 to 306, 500, 501, 1), the jump-button bitmaps 2 and 3,
// the about picture 22 and the program icon; a null image for an unknown number.
QImage ToolbarBitmap(int number);
QImage JumpButtonBitmap(int number);
// The same bitmaps as icons that hold them at device pixel ratios 1 and 2 as well; a null
// icon for an unknown number.
QIcon ToolbarIcon(int number);
QIcon JumpButtonIcon(int number);
QImage AboutPicture();
// The icon comes in 32 and 16 pixels square; a null image for any other size.
QImage ProgramIcon(int size = 32);
