#include "resources/DialogTemplates.h"

namespace {

constexpr ControlTemplate kAboutControls[] = {
    {657, ControlKind::EtchedFrame, "AboutFrame", 0, 2, 230, 130, kSunken},
};

} // namespace

// A system menu and no buttons: the box is closed with its close box or Escape.
constexpr DialogTemplate kAboutDialogTemplate{
    .id = 1,
    .caption = "About Kalvenor 32",
    .fontName = "MS Sans Serif",
    .fontPoints = 8,
    .w = 231,
    .h = 132,
    .controls = kAboutControls,
};

std::span<const DialogTemplate* const> AllDialogTemplates() {
    static constexpr const DialogTemplate* kAll[] = {&kAboutDialogTemplate};
    return kAll;
}
