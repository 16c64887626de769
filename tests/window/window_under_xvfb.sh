#!/usr/bin/env bash
# The desktop window once, under a virtual display: it opens with the saved geometry, the page
# loads and renders, and closing it (as a stop request does) saves the window's geometry.
# Usage: window_under_xvfb.sh KELMORA_BINARY WEB_DIST
set -euo pipefail
bin=$1
dist=$2
home=$(mktemp -d /tmp/kelmora-window-test-XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# A free display number.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp > "$home/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# A saved geometry that is sane: the window must open with it.
mkdir -p "$home/config/Kelmora"
cat > "$home/config/Kelmora/preferences.json" <<JSON
{"window.x": 60, "window.y": 40, "window.width": 1100, "window.height": 700}
JSON

trace="$home/data/Kelmora/startup-trace.log"
DISPLAY=$display KELMORA_HOME=$home KELMORA_WEB_DIST=$dist "$bin" > "$home/kelmora.log" 2>&1 &
app_pid=$!
loaded=""
for _ in $(seq 300); do
  if grep -q "Window: page loaded" "$trace" 2>/dev/null && grep -q "Main window: first render shown" "$trace" 2>/dev/null; then
    loaded=yes; break
  fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$loaded" ]; then
  echo "the window's page did not load and render"; cat "$trace" 2>/dev/null; cat "$home/kelmora.log"; exit 1
fi
grep -q "Kelmora is running at" "$home/kelmora.log" && { echo "the window fell back to the browser mode"; exit 1; }

# Whatever was saved while the window opened goes: only the close can write it again.
rm -f "$home/config/Kelmora/preferences.json"
kill -TERM "$app_pid"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "kelmora did not close its window"; exit 1; fi
wait "$app_pid" && rc=0 || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { echo "kelmora ended with $rc"; cat "$home/kelmora.log"; exit 1; }

prefs=$(cat "$home/config/Kelmora/preferences.json")
echo "$prefs"
for want in '"window.width": 1100' '"window.height": 700' '"window.x": 60' '"window.y": 40'; do
  grep -q "$want" <<<"$prefs" || { echo "the closed window did not save $want"; exit 1; }
done
# The trace never holds the page's token.
token=$(grep -o 't=[0-9a-f]\{16,\}' "$home/kelmora.log" "$trace" 2>/dev/null | head -1 || true)
[ -z "$token" ] || { echo "the page token leaked: $token"; exit 1; }
echo "window test passed"
