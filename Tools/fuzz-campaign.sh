#!/usr/bin/env bash
# Runs fuzz targets one after another until each reaches a number of runs,
# outside the test run, at the lowest priority (the machine is shared):
#   Tools/fuzz-campaign.sh [-r RUNS] [-t SECONDS] [TARGET...]
# RUNS defaults to 10 000 000 per target, SECONDS (the cap of one target's
# session) to 3 hours; without targets every one in Fuzz/ runs, fastest family
# first. Each target keeps its corpus (Tools/fuzz.sh), so a later campaign goes
# on where this one stopped. Logs go to build-fuzz/campaign/TARGET.log; one
# line per finished target is appended to build-fuzz/campaign/results.tsv:
#   date  target  runs  seconds  runs-per-second  ok|FINDING|NOT RUN
# A finding leaves its input (crash-*, leak-*, timeout-*, oom-*) in the
# current folder, as libFuzzer does.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=10000000
seconds=10800
while getopts "r:t:" option; do
  case "$option" in
    r) runs="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(remote_request_fuzz fuzz_skin_bmp fuzz_skin_png fuzz_riff tracknames_fuzz fuzz_mpeg
    titles_fuzz fuzz_id3 eqpresets_fuzz fuzz_ui_text fuzz_ogg xml_reader_fuzz media_type_fuzz
    subtitle_load_fuzzer playlist_fuzz fuzz_skin_zip wavefile_fuzz fuzz_skin_xml fuzz_ui_skin)
fi

logs="$root/build-fuzz/campaign"
mkdir -p "$logs"
for target in "${targets[@]}"; do
  log="$logs/$target.log"
  nice -n 19 "$root/Tools/fuzz.sh" "$target" "$seconds" -runs="$runs" -print_final_stats=1 >"$log" 2>&1
  status=$?
  # libFuzzer prints these also when it stops at a finding.
  done_runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | awk '{print $2}')
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | awk '{print $2}')
  done_seconds=$(awk -v r="${done_runs:-0}" -v s="${rate:-0}" 'BEGIN { printf "%d", (s > 0 ? r / s : 0) }')
  verdict=ok
  [[ $status -ne 0 ]] && verdict=FINDING
  [[ -z "$done_runs" ]] && verdict="NOT RUN (see the log)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "${done_runs:-?}" "$done_seconds" \
    "${rate:-?}" "$verdict" | tee -a "$logs/results.tsv"
done
