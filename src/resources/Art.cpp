#include "resources/Art.h"

#include <QPixmap>

#include <array>
#include <span>

namespace {

// A picture as tools/make-art writes it: one palette key a pixel, row after row.
struct Pixels {
    int width, height;
    bool transparent; // some pixels let the surface show through
    const char* const* rows;
};

struct PaletteKey {
    char key;
    QRgb rgb;
};

// Sources drawn by tools/make-art: change the script and rerun it, not the files.
#include "resources/art/about.inc"
#include "resources/art/icon_16.inc"
#include "resources/art/icon_32.inc"
#include "resources/art/jump_grouped.inc"
#include "resources/art/jump_grouped_2x.inc"
#include "resources/art/jump_numbered.inc"
#include "resources/art/jump_numbered_2x.inc"
#include "resources/art/palette.inc"
#include "resources/art/toolbar_details.inc"
#include "resources/art/toolbar_details_2x.inc"
#include "resources/art/toolbar_hide_mechanism.inc"
#include "resources/art/toolbar_hide_mechanism_2x.inc"
#include "resources/art/toolbar_next.inc"
#include "resources/art/toolbar_next_2x.inc"
#include "resources/art/toolbar_previous.inc"
#include "resources/art/toolbar_previous_2x.inc"
#include "resources/art/toolbar_randomize.inc"
#include "resources/art/toolbar_randomize_2x.inc"
#include "resources/art/toolbar_remove.inc"
#include "resources/art/toolbar_remove_2x.inc"
#include "resources/art/toolbar_step_backward.inc"
#include "resources/art/toolbar_step_backward_2x.inc"
#include "resources/art/toolbar_step_forward.inc"
#include "resources/art/toolbar_step_forward_2x.inc"
#include "resources/art/toolbar_view_mechanism.inc"
#include "resources/art/toolbar_view_mechanism_2x.inc"

// Every key's colour, transparent for any other character.
constexpr auto kColours = [] {
    std::array<QRgb, 128> colours{};
    for (const PaletteKey& entry : kPaletteKeys)
        colours[static_cast<unsigned char>(entry.key)] = 0xFF000000 | entry.rgb;
    return colours;
}();

struct Picture {
    int number;
    const Pixels* pixels;
    // The same picture at twice the pixels, for a device pixel ratio of 2; null for none.
    const Pixels* pixels2x = nullptr;
};

constexpr Picture kToolbarBitmaps[] = {
    {300, &toolbar_next, &toolbar_next_2x},
    {301, &toolbar_previous, &toolbar_previous_2x},
    {302, &toolbar_randomize, &toolbar_randomize_2x},
    {303, &toolbar_step_forward, &toolbar_step_forward_2x},
    {304, &toolbar_step_backward, &toolbar_step_backward_2x},
    {306, &toolbar_remove, &toolbar_remove_2x},
    {500, &toolbar_view_mechanism, &toolbar_view_mechanism_2x},
    {501, &toolbar_hide_mechanism, &toolbar_hide_mechanism_2x},
    {1, &toolbar_details, &toolbar_details_2x},
};

constexpr Picture kJumpButtonBitmaps[] = {{2, &jump_numbered, &jump_numbered_2x},
                                          {3, &jump_grouped, &jump_grouped_2x}};

constexpr Picture kProgramIcons[] = {{32, &icon_32}, {16, &icon_16}};

QImage Decode(const Pixels& pixels) {
    // Premultiplied is what the screen takes; the pixels are either opaque or clear, so
    // the colours are the same as unpremultiplied.
    QImage image(pixels.width, pixels.height,
                 pixels.transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < pixels.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const char* key = pixels.rows[y];
        for (int x = 0; x < pixels.width; ++x)
            line[x] = kColours[static_cast<unsigned char>(*key++) & 0x7F];
    }
    return image;
}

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
    return picture ? Decode(*picture->pixels) : QImage();
}

// Qt picks the picture for the screen's device pixel ratio; the 2x one keeps the size
// in points of the 1x one.
QIcon FindIcon(std::span<const Picture> pictures, int number) {
    const Picture* picture = FindPicture(pictures, number);
    if (!picture)
        return {};
    QIcon icon(QPixmap::fromImage(Decode(*picture->pixels)));
    QPixmap fine = QPixmap::fromImage(Decode(*picture->pixels2x));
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
    return Decode(about);
}

QImage ProgramIcon(int size) {
    return Find(kProgramIcons, size);
}
