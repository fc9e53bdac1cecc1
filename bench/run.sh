#!/usr/bin/env bash
# Times xyz2geo against its I/O floor and against peer converters; prints medians and ratios.
#
# Usage: bench/run.sh [BUILD_FOLDER]
#
# Without a folder it builds the bench preset first and uses build/bench. Makes a
# listing of MARKERS markers (default 1000000), then runs xyz2geo and bench/floor on
# it alternately, RUNS times each (default 5), output to a file on disk, and prints
# the medians and the ratio xyz2geo / floor. CartConvert (GeographicLib) and cct
# (PROJ), when installed, run on the same points as plain X Y Z lines, and their
# ratios to the floor are printed too. Then the peak resident memory, start-up (a
# one-marker listing, 200 runs of each), the in-process benchmark's parse + convert +
# format per triple against frmxyz alone, and the lowest ratio to the floor that the
# conversion itself leaves any run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
else
  (cd "$root" && cmake --workflow --preset bench >/dev/null)
  build=$root/build/bench
fi
markers=${MARKERS:-1000000}
runs=${RUNS:-5}
startup_runs=200

program=$build/xyz2geo
floor=$build/bench/floor
gen=$build/bench/gen
in_process=$build/bench/in_process
for tool in "$program" "$floor" "$gen" "$in_process"; do
  [ -x "$tool" ] || { echo "run.sh: $tool is missing; build the bench preset" >&2; exit 2; }
done

# The files live in the build folder, so on disk and not in a memory file system.
work=$(mktemp -d "$build/run.XXXXXX")
trap 'rm -rf "$work"' EXIT

now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }

# Runs a command with standard input and output redirected, after removing the old
# output, and prints the elapsed microseconds.
time_run() {
  local input=$1 output=$2
  shift 2
  rm -f "$output"
  local start end
  start=$(now_us)
  "$@" <"$input" >"$output"
  end=$(now_us)
  echo $((end - start))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

echo "xyz2geo benchmarks: $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo

"$gen" "$markers" >"$work/listing"
"$gen" "$markers" --xyz >"$work/points"
echo "listing: $markers markers, $(stat -c %s "$work/listing") bytes"

# Each side once before timing, which also checks that both write the same bytes count.
"$program" <"$work/listing" >"$work/out.program"
"$floor" "$markers" <"$work/listing" >"$work/out.floor"
program_size=$(stat -c %s "$work/out.program")
floor_size=$(stat -c %s "$work/out.floor")
if [ "$program_size" != "$floor_size" ]; then
  echo "run.sh: xyz2geo wrote $program_size bytes, the floor $floor_size" >&2
  exit 1
fi
echo "output: $program_size bytes, sha256 $(sha256sum <"$work/out.program" | cut -c1-64)"
echo

peers=()
command -v CartConvert >/dev/null && peers+=(CartConvert)
command -v cct >/dev/null && peers+=(cct)

program_times=() floor_times=() cartconvert_times=() cct_times=()
for ((i = 0; i < runs; i++)); do
  program_times+=("$(time_run "$work/listing" "$work/out" "$program")")
  floor_times+=("$(time_run "$work/listing" "$work/out" "$floor" "$markers")")
  for peer in "${peers[@]}"; do
    case $peer in
      CartConvert)
        cartconvert_times+=("$(time_run "$work/points" "$work/out" CartConvert -r -e 6378137 1/298.257222101)") ;;
      cct)
        cct_times+=("$(time_run "$work/points" "$work/out" cct -I +proj=cart +ellps=GRS80)") ;;
    esac
  done
done
program_median=$(median "${program_times[@]}")
floor_median=$(median "${floor_times[@]}")

printf 'whole run, %s markers, %s runs each, medians:\n' "$markers" "$runs"
printf '  %-12s %12s   ratio to floor %s   (target at most 1.15)\n' xyz2geo \
  "$(ms "$program_median")" "$(ratio "$program_median" "$floor_median")"
printf '  %-12s %12s\n' floor "$(ms "$floor_median")"
if [ ${#cartconvert_times[@]} -gt 0 ]; then
  m=$(median "${cartconvert_times[@]}")
  printf '  %-12s %12s   ratio to floor %s\n' CartConvert "$(ms "$m")" "$(ratio "$m" "$floor_median")"
fi
if [ ${#cct_times[@]} -gt 0 ]; then
  m=$(median "${cct_times[@]}")
  printf '  %-12s %12s   ratio to floor %s\n' cct "$(ms "$m")" "$(ratio "$m" "$floor_median")"
fi
echo

# Peak resident memory, when GNU time is there to tell it.
"$gen" 1 >"$work/one"
if [ -x /usr/bin/time ]; then
  peak_kib() { /usr/bin/time -f %M "$program" <"$1" 2>&1 >"$work/out" | tail -n 1; }
  printf 'peak resident memory of xyz2geo: %s KiB with %s markers, %s KiB with one   (target at most 4096)\n' \
    "$(peak_kib "$work/listing")" "$markers" "$(peak_kib "$work/one")"
  echo
fi

# Start-up: the whole cost of a tiny run, process creation included.
time_many() {
  local start end
  start=$(now_us)
  for ((k = 0; k < startup_runs; k++)); do "$@" <"$work/one" >"$work/out.one"; done
  end=$(now_us)
  echo $(((end - start) / startup_runs))
}
start_program=() start_floor=()
for ((i = 0; i < runs; i++)); do
  start_program+=("$(time_many "$program")")
  start_floor+=("$(time_many "$floor" 1)")
done
sp=$(median "${start_program[@]}")
sf=$(median "${start_floor[@]}")
printf 'start-up, one marker, %s runs each per round, median of %s rounds, per run:\n' \
  "$startup_runs" "$runs"
printf '  %-12s %9s us   ratio to floor %s   (target at most 1.2)\n' xyz2geo "$sp" "$(ratio "$sp" "$sf")"
printf '  %-12s %9s us\n' floor "$sf"
echo

# In-process: medians of repeated benchmark runs, in nanoseconds per item.
repetitions=$((runs < 3 ? 3 : runs))
"$in_process" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/in_process.csv"
ns_of() {
  # The seventh column holds items per second; every benchmark counts its items.
  awk -F, -v name="\"$1_median\"" '$1 == name { printf "%.1f", 1e9 / $7 }' "$work/in_process.csv"
}
echo "in-process, median of $repetitions repetitions, per item:"
for name in parse_real strtod_reference frmxyz_only/surface frmxyz_only/polar convert/surface \
            convert/polar format_result triple pipeline; do
  printf '  %-22s %10s ns\n' "$name" "$(ns_of "$name")"
done
printf '  triple / frmxyz_only/surface: %s   (target at most 1.4)\n' \
  "$(ratio "$(ns_of triple)" "$(ns_of frmxyz_only/surface)")"

# What the conversion itself (frmxyz, the two todms calls and the rounding, none of which
# the reading or the writing can hide, since each record is written before the next is
# made) costs a whole run: two conversions per marker on top of the floor, at their
# in-process speed, which a run interleaved with system calls does not quite reach.
floor_per_marker_ns=$(awk -v us="$floor_median" -v n="$markers" 'BEGIN { printf "%.1f", us * 1000 / n }')
two_conversions_ns=$(awk -v t="$(ns_of convert/surface)" 'BEGIN { printf "%.1f", 2 * t }')
printf 'floor %s ns per marker; two conversions %s ns per marker: no run can beat %s x floor\n' \
  "$floor_per_marker_ns" "$two_conversions_ns" \
  "$(awk -v f="$floor_per_marker_ns" -v c="$two_conversions_ns" 'BEGIN { printf "%.3f", (f + c) / f }')"
