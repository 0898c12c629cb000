#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the installed tree as a desktop sees
# it: the entry, its command, its icon, the metainfo, the man page and the launcher's
# options. Then starts the desktop entry's command for a new student under a private X
# server: the home is prepared and Load of a shipped configuration opens a covered card.
#   test_install.sh BUILD_FOLDER APP_ID SOURCE_FOLDER PYTHON
set -euo pipefail
build=$1 app_id=$2 source=$3 python=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
export XDG_DATA_HOME="$scratch/data"
home="$XDG_DATA_HOME/kalvenor32"

entry="$share/applications/$app_id.desktop"
desktop-file-validate "$entry"
grep -qx "Name=Kalvenor 32" "$entry" || fail "the entry names the program $(grep ^Name= "$entry")"
# The command is the launcher's absolute path, quoted; nothing else is on the line.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "\"$prefix/bin/kalvenor32\"" ] || fail "the entry's command is $exec_line"
launcher=${exec_line#\"}
launcher=${launcher%\"}
[ -x "$launcher" ] || fail "the entry's command $launcher is not a program"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
# Quoted as an entry quotes an argument, in a prefix with a space, a dollar and a percent.
spaced="$scratch/my \$programs 100%"
cmake --install "$build" --prefix "$spaced" >/dev/null
spaced_entry="$spaced/share/applications/$app_id.desktop"
grep -qxF "Exec=\"$scratch/my \\\\\$programs 100%%/bin/kalvenor32\"" "$spaced_entry" ||
    fail "the entry's command in $spaced: $(grep ^Exec= "$spaced_entry")"
desktop-file-validate "$spaced_entry"

# The icon as a desktop finds it: by the entry's name, in every hicolor size folder.
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x$size/apps/$icon.png"
    [ -f "$png" ] || fail "no $size px icon: $png"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"

metainfo="$share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null
# A software centre shows the licence and who makes the program, and whom to write to.
for tag in project_license developer_name update_contact; do
    grep -q "<$tag>[^<]" "$metainfo" || fail "the metainfo has no $tag"
done
# With the screenshots' web folder given, the screenshots are listed and valid too.
cmake -DIN="$source/kalvenor32.metainfo.xml.in" -DOUT="$scratch/shots.metainfo.xml" \
    -DKVR_APP_ID="$app_id" -DPROJECT_VERSION=1.0 -DKVR_SCREENSHOT_URL=https://example.org/docs \
    -P "$source/WriteMetainfo.cmake"
grep -q '<image>https://example.org/docs/page.png</image>' "$scratch/shots.metainfo.xml"
appstreamcli validate --no-net "$scratch/shots.metainfo.xml" >/dev/null

warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/kalvenor32.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page: $warnings"
# Its FILES section names every file the program keeps in its home folder.
files=$(MANWIDTH=80 man -l "$share/man/man1/kalvenor32.1" 2>/dev/null | sed -n '/^FILES/,/^[A-Z]/p')
for kept in kalvenor.ini USER.CFG kalv_ext.tpl kalv_review.log kalv_study.ini; do
    grep -qF "$kept" <<<"$files" || fail "the man page's FILES section does not name $kept"
done

# The options answer without a window and without preparing a home.
version=$(env -u DISPLAY QT_QPA_PLATFORM=none "$launcher" --version)
[ "$version" = "kalvenor32 1.0" ] || fail "--version says $version"
env -u DISPLAY QT_QPA_PLATFORM=none "$launcher" --help | grep -q '^Usage: kalvenor32'
status=0
"$launcher" --frobnicate 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ends with $status"
[ ! -e "$home" ] || fail "an option prepared the home"

"$python" "$source/test_first_run.py" "$launcher" "$XDG_DATA_HOME" "$wm_class"

# A deck made from a script, without a display: the file is named from where the launcher
# was started, not from the home it runs the program in.
mkdir "$scratch/decks"
(cd "$scratch/decks" && env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" --export-anki alcohols.apkg Alcohols)
[ "$(head -c 2 "$scratch/decks/alcohols.apkg")" = PK ] || fail "no deck was exported"
status=0
message=$(env -u DISPLAY "$launcher" --export-anki "$scratch/decks" 2>&1) || status=$?
[ "$status" -eq 1 ] && [ "$message" = "kvr: $scratch/decks is a folder" ] ||
    fail "a failed export ends with $status: $message"

{ printf 'kvr_path=%s\r\navi_path=%s\r\ndib_path=%s\r\n' "$home" \
    "$share/kalvenor32/avi" "$share/kalvenor32/dib"; cat "$source/first-run/kalvenor.ini"; } |
    cmp - "$home/kalvenor.ini"
cmp "$source/first-run/USER.CFG" "$home/USER.CFG"
cmp "$share/kalvenor32/kalvenor.hlp" "$home/kalvenor.hlp"
# Every clip and drawing, also at twice the size, with its description in words; every
# drawing with where its products lie; and nothing else.
for kind in avi dib; do
    test "$(ls "$share/kalvenor32/$kind"/*.$kind | grep -vc '@2x\.')" -eq 34
    test "$(ls "$share/kalvenor32/$kind"/*@2x.$kind | wc -l)" -eq 34
    test "$(ls "$share/kalvenor32/$kind"/*.txt | wc -l)" -eq 34
done
test "$(ls "$share/kalvenor32/dib"/*.products | wc -l)" -eq 34
test "$(ls "$share/kalvenor32/avi" | wc -l)" -eq 102
test "$(ls "$share/kalvenor32/dib" | wc -l)" -eq 136
echo "installed program started in $home"
