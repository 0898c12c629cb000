#!/usr/bin/env bash
# Fails when a source includes a header of a folder on a higher floor. Folders on one
# floor do not include each other; the shell, on top, opens everything below it.
set -euo pipefail
src=$1
floors=(platform resources settings catalogue "configs review export" "editing widgets" shell)
floor_of() {
    local i
    for i in "${!floors[@]}"; do
        for folder in ${floors[$i]}; do
            [[ $folder == "$1" ]] && echo "$i" && return
        done
    done
    echo "unknown folder $1" >&2
    exit 1
}
status=0
while IFS=: read -r file line included; do
    from=${file#"$src"/}
    from=${from%%/*}
    to=${included#*\"}
    to=${to%%/*}
    [[ $from == "$to" ]] && continue
    if (($(floor_of "$to") >= $(floor_of "$from"))); then
        echo "$file:$line: $from reaches up to $to" >&2
        status=1
    fi
done < <(grep -rnoE '#include "[a-z]+/' --include='*.h' --include='*.cpp' "$src")
[[ $status == 0 ]] && echo "no include reaches up a floor"
exit $status
