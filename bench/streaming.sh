#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of xyz2geo on endless lines, blanks, open values and markers from a pipe.
#
# Usage: bench/streaming.sh [PROGRAM]
#
# PROGRAM defaults to build/default/xyz2geo (cmake --workflow --preset default). Each
# case streams its input from a generator into the program through a pipe, first at a
# small size and then at the full size: 2 GiB in one line without a line end, 2 GiB of
# blanks inside a triple, a quoted value and a parenthesised value that never close
# (2 GiB of lines each), and 10 million markers with their triples. For each run it
# prints the peak resident set size that /usr/bin/time -v reports, the elapsed time,
# the exit status and whether standard output, standard error and the status are the
# expected ones. Memory is bounded when the two sizes of a case show the same peak.
# This is a measurement, not a test: it takes several minutes. SMALL and FULL (bytes)
# and MARKERS_SMALL and MARKERS_FULL override the sizes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/default/xyz2geo}
[ -x "$program" ] || { echo "streaming.sh: $program is missing; build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "streaming.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

small=${SMALL:-$((16 * 1024 * 1024))}
full=${FULL:-$((2 * 1024 * 1024 * 1024))}
markers_small=${MARKERS_SMALL:-100000}
markers_full=${MARKERS_FULL:-10000000}

marker=' adjusted point'
triple='4075539.506 931735.388 4801629.450'
result='                                 49084203835N012523883148E 668964'

# n bytes of the byte c, without holding them.
repeat_byte() { head -c "$1" /dev/zero | tr '\0' "$2"; }
# n bytes of 64-byte lines of the byte c.
repeat_lines() { yes "$(printf "%63s" '' | tr ' ' "$2")" | head -c "$1"; }

one_line() { repeat_byte "$1" x; }

blanks_in_triple() {
    printf '%s\n4075539.506 931735.388' "$marker"
    repeat_byte "$1" ' '
    printf '4801629.450\n%s\n' "$triple"
}

open_quote() {
    printf "%s\n'" "$marker"
    repeat_lines "$1" q
}

open_parenthesis() {
    printf '%s\n(' "$marker"
    repeat_lines "$1" p
}

markers() { yes "$(printf '%s\n%s\n%s' "$marker" "$triple" "$triple")" | head -n $(($1 * 3)); }

marker_record() { printf '%-79s' "${marker# }"; }
expect_nothing() { :; }
expect_two_results() { marker_record; printf '\r\n%s\r\n%s\r\n' "$result" "$result"; }
expect_marker() { marker_record; printf '\r\n'; }
expect_end_of_file() { printf '\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n'; }

# run NAME GENERATOR SIZE EXPECTED_OUT EXPECTED_ERR EXPECTED_STATUS
run() {
    local name=$1 generator=$2 size=$3 want_out=$4 want_err=$5 want_status=$6
    local status
    # The program's own status: the generator may die of a closed pipe when it ends early.
    set +e
    "$generator" "$size" | /usr/bin/time -v -o "$work/time" "$program" >"$work/out" 2>"$work/err"
    status=${PIPESTATUS[1]}
    set -e
    report "$name" "$size" "$status" "$want_status"
    cmp -s "$work/out" <("$want_out") || outcome="standard output differs"
    cmp -s "$work/err" <("$want_err") || outcome="standard error differs"
    print_row
}

# The markers' output is counted, not kept: 215 bytes for each marker and its results.
run_markers() {
    local count=$1 status bytes
    set +e
    markers "$count" | /usr/bin/time -v -o "$work/time" "$program" 2>"$work/err" | wc -c >"$work/count"
    status=${PIPESTATUS[1]}
    set -e
    report "$count markers" "$((count * 3)) lines" "$status" 0
    bytes=$(cat "$work/count")
    [ "$bytes" = $((count * 215)) ] || outcome="$bytes bytes of output, expected $((count * 215))"
    [ -s "$work/err" ] && outcome="standard error not empty"
    print_row
}

report() {
    row_name=$1
    row_size=$2
    row_status=$3
    outcome=ok
    [ "$row_status" = "$4" ] || outcome="status $row_status, expected $4"
    row_rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time")
    row_elapsed=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
}

print_row() {
    printf '| %-40s | %14s | %8s KiB | %10s | %6s | %s\n' "$row_name" "$row_size" "$row_rss" \
        "$row_elapsed" "$row_status" "$outcome"
}

printf '| %-40s | %14s | %12s | %10s | %6s | %s\n' case 'input bytes' 'peak RSS' elapsed status outcome
for size in "$small" "$full"; do
    run 'one line without a line end' one_line "$size" expect_nothing expect_nothing 0
    run 'blanks inside a triple' blanks_in_triple "$size" expect_two_results expect_nothing 0
    run 'quoted value that never closes' open_quote "$size" expect_marker expect_end_of_file 1
    run 'parenthesised value that never closes' open_parenthesis "$size" expect_marker \
        expect_end_of_file 1
done
run_markers "$markers_small"
run_markers "$markers_full"
