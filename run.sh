#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player: ./run.sh [FILE]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/Tools/deps/install.sh"
"$root/Tools/build.sh" >&2
exec "${QX_BUILD_DIR:-$root/build}/Source/app/quavix3" "$@"
