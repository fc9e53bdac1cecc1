#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm command on a million markers: to /dev/null, and into `head -1`, whose reader
# goes after the first line so that every later write meets EPIPE.
#
# Usage: bench/npm-command.sh [TARBALL...]
#
# Each TARBALL (default build/xyz2geo-VERSION.tgz, by cmake --workflow --preset
# wasm-package) is installed into a folder of its own with no registry, and each case
# is timed by hyperfine (Debian package hyperfine), RUNS times (default 5), on the
# listing of build/bench/bench/gen (cmake --workflow --preset bench). A measurement, not
# a test.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$here/..
version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$root/js/package.json")
gen=${GEN:-$root/build/bench/bench/gen}
runs=${RUNS:-5}
[ $# -gt 0 ] || set -- "$root/build/xyz2geo-$version.tgz"
[ -x "$gen" ] || { echo "npm-command.sh: $gen is missing; build the bench preset" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "npm-command.sh: hyperfine is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" 1000000 >"$work/m1.in"

cases=()
i=0
for tarball in "$@"; do
  i=$((i + 1))
  mkdir "$work/$i"
  echo '{"name": "consumer", "private": true}' >"$work/$i/package.json"
  tarball=$(realpath "$tarball")
  (cd "$work/$i" && npm install --offline --no-audit --no-fund --cache="$work/cache" \
     "$tarball" >/dev/null)
  name=$(basename "$(dirname "$tarball")")/$(basename "$tarball")
  cases+=(-n "$name, to /dev/null" "cd $work/$i && npx --offline --no xyz2geo < $work/m1.in > /dev/null"
          -n "$name, into head -1" "cd $work/$i && npx --offline --no xyz2geo < $work/m1.in | head -1 > /dev/null")
done
hyperfine --runs "$runs" --warmup 1 "${cases[@]}"
