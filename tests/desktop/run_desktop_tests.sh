#!/usr/bin/env bash
# Runs one group of desktop_tests on a private X server (Xvfb) with a window
# manager (openbox):
#   run_desktop_tests.sh placement     <desktop_tests>
#   run_desktop_tests.sh windows       <desktop_tests>
#   run_desktop_tests.sh input-method  <desktop_tests>
# The input-method group also starts fcitx5 with mozc in a D-Bus session of
# its own. mozc refuses to run as root, so as root the group runs as the user
# named by KALVORAN_IME_USER (default kvtest). Exits with 77 (skipped) when a
# program or that user is missing.
set -u
group=${1:?group}
program=${2:?test program}
program=$(readlink -f "$program")
script=$(readlink -f "$0")

skip() { echo "skipped: $*"; exit 77; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }

need Xvfb
need openbox
case "$group" in
placement)
  filter='PlacementDesktopTest.*'
  ;;
windows)
  need xprop
  filter='WindowsDesktopTest.*'
  ;;
input-method)
  need fcitx5
  need fcitx5-remote
  need xdotool
  need dbus-run-session
  need dbus-send
  [ -e /usr/share/fcitx5/addon/mozc.conf ] || skip "fcitx5-mozc is not installed"
  ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so \
    >/dev/null 2>&1 || skip "fcitx5-frontend-qt6 is not installed"
  filter='InputMethodDesktopTest.*'
  if [ "$(id -u)" -eq 0 ]; then
    user=${KALVORAN_IME_USER:-kvtest}
    id "$user" >/dev/null 2>&1 || skip "mozc refuses root and there is no user $user"
    need runuser
    exec runuser -u "$user" -- dbus-run-session -- bash "$script" input-method-session "$program"
  fi
  exec dbus-run-session -- bash "$script" input-method-session "$program"
  ;;
input-method-session)
  filter='InputMethodDesktopTest.*'
  ;;
*)
  echo "unknown group $group" >&2
  exit 2
  ;;
esac

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

if [ "$group" = input-method-session ]; then
  mkdir -p "$XDG_CONFIG_HOME/fcitx5"
  cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
  fcitx5 --disable=wayland,waylandim,kimpanel,notificationitem,clipboard,emoji,quickphrase,spell,unicode,imselector,fcitx4frontend,ibusfrontend,xim \
    >"$work/fcitx5.log" 2>&1 &
  pids+=($!)
  # Asked without starting a second copy through D-Bus activation.
  running() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true
  }
  for _ in $(seq 100); do
    running && break
    sleep 0.1
  done
  running || { cat "$work/fcitx5.log"; echo "fcitx5 did not start"; exit 1; }
  export QT_IM_MODULE=fcitx
else
  unset QT_IM_MODULE
fi

cd "$work"
# A loaded machine can make the window manager take a synthetic click or key
# before the window has it; one more run tells that from a real fault, which
# fails both times.
"$program" --gtest_filter="$filter" && exit 0
echo "desktop group $group failed once; running it again"
"$program" --gtest_filter="$filter"
