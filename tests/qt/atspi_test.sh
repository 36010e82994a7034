#!/usr/bin/env bash
# The main window as a screen reader reads it: tagloomw on a virtual X screen of its own,
# with a private session bus and accessibility bus, read over AT-SPI by atspi_check.py.
# Usage: atspi_test.sh TAGLOOMW PANEL_TEXTS_CPP CAPTION
# Exits 77 (skipped) when the X server, the buses or the Python bindings are not there.
set -uo pipefail

tagloomw=$1 panel_texts=$2 caption=$3
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }

python=/usr/bin/python3  # the bindings come with the system's Python
command -v Xvfb >/dev/null || skip "no Xvfb (scripts/deps test installs it)"
command -v dbus-run-session >/dev/null || skip "no dbus-run-session"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no at-spi-bus-launcher"
"$python" -c 'import pyatspi' 2>/dev/null || skip "no python3-pyatspi"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tagloom-atspi.XXXXXX")
xvfb=
session=
cleanup() {
  # Everything the session started is in its process group: the buses, the registry and
  # tagloomw.
  [ -n "$session" ] && kill -TERM -- "-$session" 2>/dev/null
  [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null
  sleep 0.2
  [ -n "$session" ] && kill -KILL -- "-$session" 2>/dev/null
  [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A free display, chosen by the server itself.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; skip "Xvfb did not start"; }
display=:$(head -n1 "$scratch/display")

mkdir -m 700 "$scratch/runtime" "$scratch/home" "$scratch/config" "$scratch/settings"
env -i PATH="$PATH" DISPLAY="$display" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/home/cache" \
  XDG_DATA_HOME="$scratch/home/data" LANG=C.UTF-8 \
  ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
  setsid timeout -k 5 60 dbus-run-session -- \
  "$python" "$here/atspi_check.py" "$tagloomw" "$scratch/settings" "$panel_texts" "$caption" &
session=$!
wait "$session"
rc=$?
session_done=$session
session=
# The group may outlive its leader: end what is left of it.
kill -KILL -- "-$session_done" 2>/dev/null
[ "$rc" -eq 124 ] && echo "FAIL: the check did not finish in time"
exit "$rc"
