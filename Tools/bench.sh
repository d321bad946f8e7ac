#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/) and runs the named ones, or all:
#   Tools/bench.sh [BENCHMARK_PROGRAM...] [-- benchmark options]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/Tools/deps/install.sh"
export QX_BUILD_DIR="$root/build-bench"
"$root/Tools/build.sh" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_BENCHMARKS=ON -DQX_BUILD_TESTS=OFF >&2
programs=(); options=()
while [[ $# -gt 0 ]]; do
  if [[ "$1" == "--" ]]; then shift; options=("$@"); break; fi
  programs+=("$1"); shift
done
if [[ ${#programs[@]} -eq 0 ]]; then
  mapfile -t programs < <(find "$QX_BUILD_DIR/Benchmarks" -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for p in "${programs[@]}"; do
  exe=$(find "$QX_BUILD_DIR/Benchmarks" -type f -executable -name "$p" | head -n 1)
  echo "== $p"
  "$exe" "${options[@]}"
done
