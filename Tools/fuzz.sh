#!/usr/bin/env bash
# Builds a fuzz target with clang, ASan and UBSan (build-fuzz/) and runs it:
#   Tools/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
# or only builds targets, so that several can then run at once without
# building (QX_FUZZ_PREBUILT=1):
#   Tools/fuzz.sh --build TARGET...
# The corpus grows in Fuzz/corpus-TARGET (not committed); seeds come from
# Fuzz/<family>/seeds-TARGET when that folder exists, and the target's own
# libFuzzer options (one a line, such as its largest input) from
# Fuzz/<family>/TARGET.options, before the ones given here. Leaks of the
# libraries in Fuzz/lsan-suppressions.txt are not reported.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

# Only the targets and what they link: the fuzz build has no use for the rest.
build_targets() {
  "$root/Tools/deps/install.sh" "$root/Tools/deps/packages-fuzz.txt"
  export CCACHE_BASEDIR="$root"
  if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQX_BUILD_FUZZERS=ON -DQX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  fi
  cmake --build "$build" -j "$(nproc)" --target "$@" >&2 || { echo "cannot build $*" >&2; exit 2; }
}

if [[ "${1:-}" == --build ]]; then
  shift
  build_targets "$@"
  exit 0
fi
target="${1:?usage: Tools/fuzz.sh TARGET [SECONDS] [options...]}"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
[[ "${QX_FUZZ_PREBUILT:-0}" == 1 ]] || build_targets "$target"
exe=$(find "$build/Fuzz" -type f -executable -name "$target" | head -n 1)
[[ -n "$exe" ]] || { echo "no fuzz target $target" >&2; exit 2; }
corpus="$root/Fuzz/corpus-$target"
mkdir -p "$corpus"
seeds=$(find "$root/Fuzz" -type d -name "seeds-$target" | head -n 1)
own=()
options=$(find "$root/Fuzz" -type f -name "$target.options" | head -n 1)
[[ -n "$options" ]] && mapfile -t own < <(grep -v '^#' "$options" | grep .)
# A smaller quarantine than ASan's 256 MB keeps freed memory coming back warm
# (a tenth less time per run here) and still keeps the latest frees poisoned.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/Fuzz/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${own[@]}" "$@" "$corpus" ${seeds:+"$seeds"}
