#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of xyz2geo on huge lines and a huge quoted value fed through a pipe.
#
# Usage: bench/memory.sh [PROGRAM]
#
# PROGRAM defaults to build/default/xyz2geo (cmake --workflow --preset default). Each
# case streams its input from a generator into the program through a pipe, so neither
# side holds the huge line. For each case it prints the peak resident set size that
# /usr/bin/time -v reports, the elapsed time, the exit status and whether standard
# output, standard error and the status are the expected ones. A small listing gives
# the baseline: the huge cases should stay within a few hundred KiB of it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/default/xyz2geo}
[ -x "$program" ] || { echo "memory.sh: $program is missing; build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "memory.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mib=$((1024 * 1024))
marker=' adjusted point'
triple='4075539.506 931735.388 4801629.450'
result='                                 49084203835N012523883148E 668964'

# Writes n copies of the byte c to standard output without holding them.
repeat_byte() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# The bytes of a run that writes the marker record and two results.
expect_two_results() { printf '%-79s\r\n%s\r\n%s\r\n' "${marker# }" "$result" "$result"; }

baseline() { printf '%s\n%s\n%s\n' "$marker" "$triple" "$triple"; }

header_line() {
    repeat_byte $((100 * mib)) x
    printf '\n%s\n%s\n%s\n' "$marker" "$triple" "$triple"
}

# The rest of the line after the third value is skipped.
line_after_triple() {
    printf '%s\n%s ' "$marker" "$triple"
    repeat_byte $((100 * mib)) y
    printf '\n%s\n' "$triple"
}

# Blanks between two values are passed over one by one.
blanks_inside_triple() {
    printf '%s\n4075539.506 931735.388' "$marker"
    repeat_byte $((100 * mib)) ' '
    printf '4801629.450\n%s\n' "$triple"
}

# A quoted value is read to its closing quote and then refused.
quoted_value() {
    printf "%s\n'" "$marker"
    repeat_byte $((10 * mib)) q
    printf "' 0 0\n"
}

expect_quoted() { printf '%-79s\r\n' "${marker# }"; }
expect_quoted_err() { printf '\r\nrun-time error F6504: READ(CON)\r\n- invalid number in input\r\n'; }

# run NAME GENERATOR EXPECTED_OUT EXPECTED_ERR EXPECTED_STATUS
run() {
    local name=$1 generator=$2 want_out=$3 want_err=$4 want_status=$5
    # The program's own status: the generator may die of a closed pipe when it ends early.
    local status
    set +e
    "$generator" | /usr/bin/time -v -o "$work/time" "$program" >"$work/out" 2>"$work/err"
    status=${PIPESTATUS[1]}
    set -e
    local rss elapsed outcome=ok
    rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time")
    elapsed=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
    cmp -s "$work/out" <("$want_out") || outcome="standard output differs"
    cmp -s "$work/err" <("$want_err") || outcome="standard error differs"
    [ "$status" = "$want_status" ] || outcome="status $status, expected $want_status"
    printf '%-34s %8s KiB %10s  status %s  %s\n' "$name" "$rss" "$elapsed" "$status" "$outcome"
}

no_err() { :; }

printf '%-34s %12s %10s\n' case 'peak RSS' elapsed
run 'small listing (baseline)' baseline expect_two_results no_err 0
run '100 MiB header line' header_line expect_two_results no_err 0
run '100 MiB after a triple' line_after_triple expect_two_results no_err 0
run '100 MiB of blanks inside a triple' blanks_inside_triple expect_two_results no_err 0
run '10 MiB quoted value' quoted_value expect_quoted expect_quoted_err 1
