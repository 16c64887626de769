#!/usr/bin/env bash
# Runs the native file dialog test under a virtual display. Usage: file_dialog_under_xvfb.sh BINARY
set -euo pipefail
bin=$1
log=$(mktemp /tmp/kelmora-dialog-xvfb-XXXXXX.log)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT
display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY=$display GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0 NO_AT_BRIDGE=1 timeout 60 "$bin"
