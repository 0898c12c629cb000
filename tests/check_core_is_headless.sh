#!/usr/bin/env bash
# Fails when a core source includes a windowing header, or the core test binary
# links a GUI library.
set -euo pipefail
src=$1
binary=$2
core_dirs=("$src/catalogue" "$src/export" "$src/settings/Options."* "$src/configs/ConfigFile."* "$src/platform" "$src/review" "$src/resources/ReactionTable."*)
if grep -rnE '#include *[<"](Qt(Gui|Widgets)|QWidget|QApplication|QGuiApplication|shell/|widgets/)' \
    --include='*.h' --include='*.cpp' "${core_dirs[@]}" | grep -v '/platform/gui/'; then
    echo "core sources include windowing headers" >&2
    exit 1
fi
if ldd "$binary" | grep -E 'libQt6(Gui|Widgets)'; then
    echo "core tests link a GUI library" >&2
    exit 1
fi
echo "core is headless"
