#!/usr/bin/env bash
# Makes the .deb of a build tree with cpack, into a folder of its own, and
# runs lintian on it: no error may be reported.
#   lintian_deb.sh <build folder>
set -u
build=${1:?build folder}
command -v lintian >/dev/null 2>&1 || { echo "skipped: lintian is not installed"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "skipped: cpack is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$out/cpack.log"; echo "no .deb was made"; exit 1; }
# Errors fail the test; warnings and notes are shown for whoever looks.
lintian --fail-on error --no-tag-display-limit "$deb"
