#!/usr/bin/env bash
# Renders the documentation pictures of the base skin into this folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tool="${QX_TOOL:-$here/../../build/Tools/quavix3-tool/quavix3-tool}"
for theme in None Copper "Ice Blue"; do
  slug=$(tr 'A-Z ' 'a-z-' <<<"$theme")
  for window in main equalizer fullscreen; do
    "$tool" skin render base --window "$window" --theme "$theme" "$here/$window-$slug.png" >/dev/null
  done
  "$tool" skin render base --window playlist --theme "$theme" --width 275 --height 232 "$here/playlist-$slug.png" >/dev/null
done
