#!/usr/bin/env bash
# Times the program from outside, as its user sees it: Xvfb with openbox,
# everything pinned to one core, an X event watcher (build/bin/kv_xwatch)
# timing from the fork to the first pixels of the window, from a key to the
# pixels it changes, from the close box to the end of the process, and the
# peak memory. Cases are interleaved, each run REPS times; the medians are
# printed with the ratios to the bare Qt window (build/bin/bare_qt_window)
# and to the empty start measured in the same run, and with the load.
# The case floor is a program with only the widgets of the first window
# (build/bin/first_window_floor): what no start of this window can beat.
#   scripts/outside_timing.sh [CASE ...]
# Cases: bare floor empty notes100k notes1m close1m search1m paragraph
# lines (default: all), and base-empty base-notes100k base-notes1m
# base-paragraph base-lines base-search1m: the same with the program of
# another build (BASE, its bin folder), for a before and after in one run.
# Each case has a lock folder of its own, so that copies of the program other
# people run on the machine never answer for it.
# Environment: REPS (default 5), CORE (default 1),
# DISPLAY_NUMBER (default 270), BUILD (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
reps="${REPS:-5}"
core="${CORE:-1}"
display=":${DISPLAY_NUMBER:-270}"
bin="$(realpath "${BUILD:-build}")/bin"
base_bin="${BASE:+$(realpath "$BASE")}"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(bare floor empty notes100k notes1m close1m search1m paragraph lines)
for program in Kalvoran bare_qt_window first_window_floor kv_xwatch make_bench_data; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build first" >&2; exit 2; }
done
for program in Xvfb openbox taskset; do
  command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pin=(taskset -c "$core")
"${pin[@]}" Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_IM_MODULE
export LANG=ja_JP.UTF-8
unset LC_ALL
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME"
"${pin[@]}" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A folder per case: the program, its library, its data and the settings of
# an earlier run (written by a first start that is not counted).
folder() { # name shape count
  local dir="$work/$1"
  mkdir -p "$dir/runtime/lock"
  chmod 700 "$dir/runtime" "$dir/runtime/lock"
  local from="$bin"
  if [[ "$1" == base-* ]]; then
    [ -n "$base_bin" ] || { echo "case $1 needs BASE" >&2; exit 2; }
    from="$base_bin"
  fi
  cp "$from/Kalvoran" "$from/libkoyomi.so" "$dir/"
  if [ "$2" != none ]; then
    "$bin/make_bench_data" "$2" "$3" "$dir/KV_DATA.TXT"
  fi
  if [ "${1#base-}" = search1m ]; then
    # The search page within reach of one key.
    printf '\xEF\xBB\xBF[ShortCut]\nChgFindAction=Ctrl+F\n' >"$dir/Kalvoran.INI"
  fi
}

watch() { # dir watcher-options... ; prints the watcher's figures
  local dir="$1"
  shift
  (cd "$dir" && XDG_RUNTIME_DIR="$dir/runtime" KALVORAN_LOCK_DIR="$dir/runtime/lock" "${pin[@]}" "$bin/kv_xwatch" \
    --ignore-bottom 40 "$@" -- "$dir/Kalvoran")
}

run_case() { # case ; prints "figure value" lines
  case "$1" in
  bare) (cd "$work" && "${pin[@]}" "$bin/kv_xwatch" -- "$bin/bare_qt_window") ;;
  floor) (cd "$work" && "${pin[@]}" "$bin/kv_xwatch" -- "$bin/first_window_floor") ;;
  empty | notes100k | notes1m | lines | base-empty | base-notes100k | base-notes1m | base-lines)
    watch "$work/$1" ;;
  close1m | paragraph | base-paragraph)
    # One character typed, then the close box; the file is saved.
    cp "$work/$1/KV_DATA.ORIG" "$work/$1/KV_DATA.TXT"
    watch "$work/$1" --key a --close ;;
  search1m | base-search1m)
    # The search page, the common word typed, then Enter up to the list.
    watch "$work/$1" --prepare "Control_L+f M e e t i n g" --key Return ;;
  esac
}

for c in "${cases[@]}"; do
  case "$c" in
  bare | floor) ;;
  empty | base-empty) folder "$c" none 0 ;;
  notes100k | base-notes100k) folder "$c" notes 100000 ;;
  notes1m | close1m | search1m | base-notes1m | base-search1m) folder "$c" notes 1000000 ;;
  paragraph | base-paragraph) folder "$c" paragraph 10000000 ;;
  lines | base-lines) folder "$c" lines 10000000 ;;
  *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  [ -f "$work/$c/KV_DATA.TXT" ] && cp "$work/$c/KV_DATA.TXT" "$work/$c/KV_DATA.ORIG"
  run_case "$c" >/dev/null 2>&1 || true # settings written, files cached
done

echo "load before: $(uptime)"
for rep in $(seq "$reps"); do
  for c in "${cases[@]}"; do
    run_case "$c" 2>"$work/$c.err" | sed "s/^/$c /" >>"$work/figures" \
      || echo "$c: run $rep failed: $(tail -n1 "$work/$c.err")" >&2
  done
done
echo "load after:  $(uptime)"

/usr/bin/python3 - "$work/figures" "$reps" <<'PY'
import statistics, sys
figures = {}
for line in open(sys.argv[1]):
    case, name, value = line.split()
    figures.setdefault((case, name), []).append(float(value))
def median(case, name):
    values = figures.get((case, name))
    return statistics.median(values) if values else None
print(f"{'case':<14} {'figure':<13} {'median':>10} {'min':>10} {'max':>10}  runs")
for (case, name), values in figures.items():
    unit = "kB" if name.endswith("kb") else "ms"
    print(f"{case:<14} {name:<13} {statistics.median(values):>10.1f} {min(values):>10.1f} "
          f"{max(values):>10.1f}  {len(values)} ({unit})")
bare, empty = median("bare", "first-pixels"), median("empty", "first-pixels")
if bare and empty:
    print(f"empty start / bare Qt window: {empty:.1f} / {bare:.1f} ms = {empty / bare:.2f}")
floor = median("floor", "first-pixels")
if bare and floor:
    print(f"first window's widgets alone / bare Qt window: {floor:.1f} / {bare:.1f} ms"
          f" = {floor / bare:.2f}")
if floor and empty:
    print(f"empty start / first window's widgets alone: {empty:.1f} / {floor:.1f} ms"
          f" = {empty / floor:.2f}")
for prefix in ("", "base-"):
    reference = median(prefix + "empty", "first-pixels")
    for case in (prefix + "notes100k", prefix + "notes1m"):
        value = median(case, "first-pixels")
        if value and reference:
            print(f"{case} start / {prefix}empty start: {value:.1f} / {reference:.1f} ms"
                  f" = {value / reference:.2f}")
PY
