#!/usr/bin/env bash
# The real program as a screen reader meets it: on a private X server (Xvfb)
# with a window manager (openbox), in a D-Bus session of its own with the
# accessibility bus of at-spi2-core, its tree read by accessibility_test.py
# through pyatspi:
#   run_accessibility_test.sh <folder of Kalvoran and libkoyomi.so>
# Exits with 77 (skipped) when a program or module it needs is missing.
set -u
bin=$(readlink -f "${1:?folder of the program}")
script=$(readlink -f "$0")
here=$(dirname "$script")

skip() { echo "skipped: $*"; exit 77; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }

need Xvfb
need openbox
need xdotool
need dbus-run-session
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
[ -x "$bin/Kalvoran" ] || { echo "no program in $bin"; exit 1; }

# Everything below runs in a session bus of its own, which starts the
# accessibility bus when the program or the reader first asks for it.
if [ -z "${KALVORAN_A11Y_SESSION:-}" ]; then
  exec env KALVORAN_A11Y_SESSION=1 dbus-run-session -- bash "$script" "$bin"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A display number nobody uses, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_IM_MODULE
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

# A portable copy: settings and notes beside the program, a fixed "today"
# (3 November 2026, 21:00) and the selected day's moon in the status bar.
mkdir "$work/program"
cp "$bin/Kalvoran" "$bin/libkoyomi.so" "$work/program/"
bom=$'\xEF\xBB\xBF'
printf '%s[General]\r\nWinLeft=10\r\nWinTop=10\r\nWinWidth=900\r\nWinHeight=640\r\n[Option]\r\nSttMoonInf=1\r\n[Test]\r\nDebugTime=2026/11/03 21:00\r\n' \
  "$bom" >"$work/program/Kalvoran.INI"
printf '%s0020261103=歯医者\r\n0120261104=ごみ\r\n0200001103=記念日\r\n' "$bom" >"$work/program/KV_DATA.TXT"

# The bridge of Qt speaks on the accessibility bus without waiting for a
# screen reader to ask for it. The instance lock is this copy's own, apart
# from any other copy the user runs.
KALVORAN_LOCK_DIR="$XDG_RUNTIME_DIR" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  QT_ACCESSIBILITY=1 "$work/program/Kalvoran" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)

/usr/bin/python3 "$here/accessibility_test.py" "$app"
status=$?
if [ $status -ne 0 ]; then
  echo "--- program output"
  cat "$work/program.log"
fi
exit $status
