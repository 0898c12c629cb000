#include "resources/Art.h"

#include <span>

// XPM sources drawn by tools/make-art: change the script and rerun it, not the files.
#include "resources/art/about.xpm"
#include "resources/art/icon_16.xpm"
#include "resources/art/icon_32.xpm"
#include "resources/art/jump_grouped.xpm"
#include "resources/art/jump_numbered.xpm"
#include "resources/art/toolbar_details.xpm"
#include "resources/art/toolbar_hide_mechanism.xpm"
#include "resources/art/toolbar_next.xpm"
#include "resources/art/toolbar_previous.xpm"
#include "resources/art/toolbar_randomize.xpm"
#include "resources/art/toolbar_remove.xpm"
#include "resources/art/toolbar_step_backward.xpm"
#include "resources/art/toolbar_step_forward.xpm"
#include "resources/art/toolbar_view_mechanism.xpm"

namespace {

struct Picture {
    int number;
    const char* const* xpm;
};

constexpr Picture kToolbarBitmaps[] = {
    {300, toolbar_next_xpm},           {301, toolbar_previous_xpm},
    {302, toolbar_randomize_xpm},      {303, toolbar_step_forward_xpm},
    {304, toolbar_step_backward_xpm},  {306, toolbar_remove_xpm},
    {500, toolbar_view_mechanism_xpm}, {501, toolbar_hide_mechanism_xpm},
    {1, toolbar_details_xpm},
};

constexpr Picture kJumpButtonBitmaps[] = {{2, jump_numbered_xpm}, {3, jump_grouped_xpm}};

constexpr Picture kProgramIcons[] = {{32, icon_32_xpm}, {16, icon_16_xpm}};

QImage Find(std::span<const Picture> pictures, int number) {
    for (const Picture& picture : pictures)
        if (picture.number == number)
            return QImage(picture.xpm);
    return {};
}

} // namespace

QImage ToolbarBitmap(int number) {
    return Find(kToolbarBitmaps, number);
}

QImage JumpButtonBitmap(int number) {
    return Find(kJumpButtonBitmaps, number);
}

QImage AboutPicture() {
    return QImage(about_xpm);
}

QImage ProgramIcon(int size) {
    return Find(kProgramIcons, size);
}
