/*
 * Serves the program's pictures from XPM data compiled into the program. Each numbered lookup
 * searches a small constant table and then builds either a plain image or an icon with two
 * resolutions; the about picture skips the tables. Images are decoded anew on each call, so
 * nothing is cached or shared between callers.
 */
#include "resources/Art.h"

#include <QPixmap>

#include <span>

// XPM sources drawn by tools/make-art: change the script and rerun it, not the files.
#include "resources/art/about.xpm"
#include "resources/art/icon_16.xpm"
#include "resources/art/icon_32.xpm"
#include "resources/art/jump_grouped.xpm"
#include "resources/art/jump_grouped_2x.xpm"
#include "resources/art/jump_numbered.xpm"
#include "resources/art/jump_numbered_2x.xpm"
#include "resources/art/toolbar_details.xpm"
#include "resources/art/toolbar_details_2x.xpm"
#include "resources/art/toolbar_hide_mechanism.xpm"
#include "resources/art/toolbar_hide_mechanism_2x.xpm"
#include "resources/art/toolbar_next.xpm"
#include "resources/art/toolbar_next_2x.xpm"
#include "resources/art/toolbar_previous.xpm"
#include "resources/art/toolbar_previous_2x.xpm"
#include "resources/art/toolbar_randomize.xpm"
#include "resources/art/toolbar_randomize_2x.xpm"
#include "resources/art/toolbar_remove.xpm"
#include "resources/art/toolbar_remove_2x.xpm"
#include "resources/art/toolbar_step_backward.xpm"
#include "resources/art/toolbar_step_backward_2x.xpm"
#include "resources/art/toolbar_step_forward.xpm"
#include "resources/art/toolbar_step_forward_2x.xpm"
#include "resources/art/toolbar_view_mechanism.xpm"
#include "resources/art/toolbar_view_mechanism_2x.xpm"

namespace {

// The number is a key within its own table only: 2 means a jump button in one table and nothing in
// the others.
struct Picture {
    int number;
    const char* const* xpm;
    // The same picture at twice the pixels, for a device pixel ratio of 2; null for none.
    const char* const* xpm2x = nullptr;
};

// The numbers are keys, not positions, so gaps such as 305 and the final 1 are fine. Each entry
// needs its 2x picture, because FindIcon uses it without a test for null.
constexpr Picture kToolbarBitmaps[] = {
    {300, toolbar_next_xpm, toolbar_next_2x_xpm},
    {301, toolbar_previous_xpm, toolbar_previous_2x_xpm},
    {302, toolbar_randomize_xpm, toolbar_randomize_2x_xpm},
    {303, toolbar_step_forward_xpm, toolbar_step_forward_2x_xpm},
    {304, toolbar_step_backward_xpm, toolbar_step_backward_2x_xpm},
    {306, toolbar_remove_xpm, toolbar_remove_2x_xpm},
    {500, toolbar_view_mechanism_xpm, toolbar_view_mechanism_2x_xpm},
    {501, toolbar_hide_mechanism_xpm, toolbar_hide_mechanism_2x_xpm},
    {1, toolbar_details_xpm, toolbar_details_2x_xpm},
};

constexpr Picture kJumpButtonBitmaps[] = {{2, jump_numbered_xpm, jump_numbered_2x_xpm},
                                          {3, jump_grouped_xpm, jump_grouped_2x_xpm}};

// Here the number is the side in pixels. These entries have no 2x picture, so they are looked up
// with Find, not FindIcon.
constexpr Picture kProgramIcons[] = {{32, icon_32_xpm}, {16, icon_16_xpm}};

// The first match wins, so numbers must be unique within a table. The result points into the table
// itself; the tables here are static, so it stays valid.
const Picture* FindPicture(std::span<const Picture> pictures, int number) {
    for (const Picture& picture : pictures)
        if (picture.number == number)
            return &picture;
    return nullptr;
}

QImage Find(std::span<const Picture> pictures, int number) {
    const Picture* picture = FindPicture(pictures, number);
    return picture ? QImage(picture->xpm) : QImage();
}

// Qt picks the picture for the screen's device pixel ratio; the 2x one keeps the size
// in points of the 1x one.
QIcon FindIcon(std::span<const Picture> pictures, int number) {
    const Picture* picture = FindPicture(pictures, number);
    if (!picture)
        return {};
    QIcon icon(QPixmap::fromImage(QImage(picture->xpm)));
    QPixmap fine = QPixmap::fromImage(QImage(picture->xpm2x));
    // Set before the pixmap is added, because the icon keeps its own copy and would not see a
    // later change. At ratio 2, a pixmap 32 pixels wide counts as 16 points.
    fine.setDevicePixelRatio(2);
    icon.addPixmap(fine);
    return icon;
}

} // namespace

QImage ToolbarBitmap(int number) {
    return Find(kToolbarBitmaps, number);
}

QImage JumpButtonBitmap(int number) {
    return Find(kJumpButtonBitmaps, number);
}

QIcon ToolbarIcon(int number) {
    return FindIcon(kToolbarBitmaps, number);
}

QIcon JumpButtonIcon(int number) {
    return FindIcon(kJumpButtonBitmaps, number);
}

QImage AboutPicture() {
    return QImage(about_xpm);
}

QImage ProgramIcon(int size) {
    return Find(kProgramIcons, size);
}
