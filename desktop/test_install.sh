#!/usr/bin/env bash
# Installs the build into a scratch prefix, then runs the desktop entry's command with a
# fresh user data folder: the home must be prepared and the program must keep running
# (it waits in its start-up chooser) until it is stopped.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

entry="$scratch/prefix/share/applications/kalvenor32.desktop"
command=$(sed -n 's/^Exec=//p' "$entry")
export XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen
PATH="$scratch/prefix/bin:$PATH" $command > "$scratch/log" 2>&1 &
pid=$!

home="$XDG_DATA_HOME/kalvenor32"
for _ in $(seq 100); do
    [ -f "$home/kalvenor.hlp" ] && break
    sleep 0.1
done
sleep 1
kill -0 "$pid" || { echo "the installed program ended:"; cat "$scratch/log"; exit 1; }
printf 'kvr_path=%s\r\navi_path=%s\r\ndib_path=%s\r\n' "$home" \
    "$scratch/prefix/share/kalvenor32/avi" "$scratch/prefix/share/kalvenor32/dib" |
    cmp - "$home/kalvenor.ini"
# Every clip and drawing with its description in words, and nothing else.
for kind in avi dib; do
    test "$(ls "$scratch/prefix/share/kalvenor32/$kind"/*.$kind | wc -l)" -eq 34
    test "$(ls "$scratch/prefix/share/kalvenor32/$kind"/*.txt | wc -l)" -eq 34
    test "$(ls "$scratch/prefix/share/kalvenor32/$kind" | wc -l)" -eq 68
done
if grep -q "Couldn't find\|Error" "$scratch/log"; then
    echo "the installed program reported:"; cat "$scratch/log"; exit 1
fi
echo "installed program started in $home"
