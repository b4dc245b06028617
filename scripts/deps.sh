#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need,
# but only those that are missing.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libical-dev libxcb1-dev
  # The sync: the password in the desktop keyring; real CalDAV servers for the tests.
  qtkeychain-qt6-dev radicale xandikos openssl
  fonts-noto-cjk xvfb xauth openbox dbus-daemon x11-utils
  at-spi2-core python3-pyatspi xdotool
  qt6-svg-dev qt6-translations-l10n desktop-file-utils appstream dpkg-dev file lintian
  # Independent ephemeris for tests/reference/make_equinox_reference.py (run by hand).
  python3-ephem
  # Independent iCalendar reader of the exported files in the tests; the
  # desktop entry's text/calendar type.
  python3-icalendar shared-mime-info
  # The outside timing's X event watcher (bench/outside, scripts/outside_timing.sh).
  libx11-dev libxdamage-dev libxfixes-dev libxtst-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
