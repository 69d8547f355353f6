#!/usr/bin/env bash
# Each folder of src/ includes only itself and the folders below it, so that the libraries
# stack without a circle. The order, bottom-up; the three front ends sit side by side.
set -euo pipefail
src=${1:?usage: include_layers_test.sh SRC_DIR}
layers=(platform formats document view effects editing playback program ui "qt sound cli")

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        for folder in ${layers[$i]}; do
            [ "$folder" = "$1" ] && { echo "$i"; return; }
        done
    done
    echo -1
}

status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    rank=$(rank_of "$folder")
    if [ "$rank" -lt 0 ]; then
        echo "src/$folder is in no layer"
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
        [ "$included" = "$folder" ] && continue
        other=$(rank_of "$included")
        if [ "$other" -lt 0 ] || [ "$other" -ge "$rank" ]; then
            echo "${file#"$src"/}:$line: $folder includes $included: $text"
            status=1
        fi
    done < <(grep -Hn '^#include "[a-z_]*/' "$dir"* || true)
done
exit $status
