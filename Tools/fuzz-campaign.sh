#!/usr/bin/env bash
# Runs fuzz targets until each reaches a number of runs, outside the test run,
# at the lowest priority (the machine is shared):
#   Tools/fuzz-campaign.sh [-r RUNS] [-p PIECE] [-t SECONDS] [-j LANES] [-w WORKERS] [TARGET...]
# RUNS defaults to 10 000 000 per target, SECONDS (the cap of one target's
# session) to 3 hours; LANES (default 1) targets run at once, each lane taking
# the next target of the list when its own is done. WORKERS (default 1)
# processes share each target's runs and its corpus, which libFuzzer reloads
# now and then, so each sees what the others found. Without targets every one
# in Fuzz/ runs, fastest first. All targets are built before any runs, so the
# lanes never build at the same time. A target runs in pieces of at most PIECE
# runs (default 2 500 000), each a fresh process going on from the corpus: a
# process's memory can grow faster than its runs. The caps target reached
# 1.7 GB after 3.3 million runs: every new structure name it is given goes
# into GLib's quark table, which lives as long as the process and leaves its
# old array behind each time it grows, so that target would have hit the 2 GB
# limit well before 10 million runs. Each target keeps its corpus
# (Tools/fuzz.sh), so a later campaign goes on where this one stopped. Logs go
# to build-fuzz/campaign/TARGET.log (TARGET.W.log for worker W of several),
# piece after piece; one line per piece is appended to
# build-fuzz/campaign/results.tsv, a target's runs being the sum of its lines:
#   date  target  runs  seconds  runs-per-second  ok|FINDING|stopped|NOT RUN
# A finding leaves its input (crash-*, leak-*, timeout-*, oom-*) in the
# current folder, as libFuzzer does. Stop a campaign (SIGINT), never pause it
# (SIGSTOP): libFuzzer times a run by the clock, so the run under way when it
# is resumed counts the pause and is reported as a timeout.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=10000000
piece=2500000
seconds=10800
lanes=1
workers=1
while getopts "r:p:t:j:w:" option; do
  case "$option" in
    r) runs="$OPTARG" ;;
    p) piece="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    j) lanes="$OPTARG" ;;
    w) workers="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(remote_request_fuzz fuzz_skin_bmp radio_browser_fuzz tracknames_fuzz fuzz_skin_png fuzz_cover_art
    station_list_fuzz eqpresets_fuzz fuzz_ui_text fuzz_mpeg titles_fuzz xml_reader_fuzz media_type_fuzz fuzz_id3
    fuzz_riff subtitle_load_fuzzer fuzz_ogg playlist_fuzz wavefile_fuzz fuzz_skin_zip fuzz_skin_xml fuzz_ui_skin)
fi

logs="$root/build-fuzz/campaign"
"$root/Tools/fuzz.sh" --build "${targets[@]}" || exit 2
mkdir -p "$logs"

# One process of TARGET for at most RUNS runs and SECONDS seconds, its output
# appended to LOG; sets done_runs and verdict.
run_piece() {
  local target="$1" piece_runs="$2" piece_seconds="$3" log="$4" start status summary rate done_seconds
  start=$(($(stat -c %s "$log") + 1))
  QX_FUZZ_PREBUILT=1 nice -n 19 "$root/Tools/fuzz.sh" "$target" "$piece_seconds" -runs="$piece_runs" \
    -print_final_stats=1 >>"$log" 2>&1
  status=$?
  # Only this piece's closing lines: a piece's log can run to tens of MB of
  # library warnings.
  summary=$(tail -c "+$start" "$log" | grep -aE 'stat::|libFuzzer: run interrupted')
  # libFuzzer prints these also when it stops at a finding.
  done_runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' <<<"$summary" | awk '{print $2}')
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' <<<"$summary" | awk '{print $2}')
  done_seconds=$(awk -v r="${done_runs:-0}" -v s="${rate:-0}" 'BEGIN { printf "%d", (s > 0 ? r / s : 0) }')
  verdict=ok
  if [[ $status -ne 0 ]]; then
    verdict=FINDING
    # Stopped from outside (SIGINT), which libFuzzer also ends with a failure.
    grep -q 'libFuzzer: run interrupted' <<<"$summary" && verdict=stopped
  fi
  [[ -z "$done_runs" ]] && verdict="NOT RUN (see the log)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "${done_runs:-?}" "$done_seconds" \
    "${rate:-?}" "$verdict" | tee -a "$logs/results.tsv"
}

# Worker W of TARGET: its share of the runs, piece after piece.
run_worker() {
  local target="$1" log="$logs/$1.log" left=$(((runs + workers - 1) / workers)) started=$SECONDS
  local piece_runs piece_seconds
  ((workers > 1)) && log="$logs/$1.$2.log"
  : >"$log"
  while ((left > 0)); do
    piece_runs=$((piece > 0 && piece < left ? piece : left))
    piece_seconds=$((seconds - (SECONDS - started)))
    ((piece_seconds > 0)) || return
    run_piece "$target" "$piece_runs" "$piece_seconds" "$log"
    [[ $verdict == ok ]] && ((done_runs > 0)) || return
    left=$((left - done_runs))
  done
}

run_target() {
  local w
  for ((w = 1; w <= workers; ++w)); do run_worker "$1" "$w" & done
  wait
}

# Lane L takes targets L, L + LANES, L + 2 LANES...: the list is fastest
# first, so the lanes stay about even.
run_lane() {
  local i
  for ((i = $1; i < ${#targets[@]}; i += lanes)); do run_target "${targets[i]}"; done
}

for ((lane = 0; lane < lanes; ++lane)); do run_lane "$lane" & done
wait
