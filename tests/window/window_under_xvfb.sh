#!/usr/bin/env bash
# The desktop window once, under a virtual display: it opens with the saved geometry, the page
# loads and renders, and closing it (as a stop request does) saves the window's geometry. The
# page's token stays in memory: no file the session leaves (web view caches included) holds it,
# and the web view's processes do not inherit the program's sockets.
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
  # The web view's helper processes may still be writing their caches for a moment after the
  # window is gone: a folder that cannot be removed yet is tried again and never fails the test.
  rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home" 2>/dev/null || true; }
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

# Every folder the toolkit and the web view may write to lies under the test's folder; the
# program's own temporary folder is the one place allowed to hold the token.
mkdir -p "$home/user" "$home/tmp"
trace="$home/data/Kelmora/startup-trace.log"
DISPLAY=$display KELMORA_HOME=$home KELMORA_WEB_DIST=$dist HOME=$home/user TMPDIR=$home/tmp MESA_SHADER_CACHE_DISABLE=true \
  XDG_CACHE_HOME=$home/user/.cache XDG_DATA_HOME=$home/user/.local/share XDG_CONFIG_HOME=$home/user/.config \
  "$bin" > "$home/kelmora.log" 2>&1 &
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

# The program's TCP sockets (listener and connections) and the processes it started.
tcp_inodes=" $(awk 'NR > 1 { printf "%s ", $10 }' /proc/net/tcp) "
own_sockets=""
for fd in /proc/$app_pid/fd/*; do
  link=$(readlink "$fd" 2>/dev/null) || continue
  case $link in socket:\[*\]) ino=${link//[^0-9]/}; [[ $tcp_inodes == *" $ino "* ]] && own_sockets+=" $ino" ;; esac
done
[ -n "$own_sockets" ] || { echo "found no socket of the program"; exit 1; }
children=$(ps -e -o pid=,ppid= | awk -v root="$app_pid" '{ up[$1] = $2 } END {
  for (p in up) { x = up[p]; while (x in up && x != root && x > 1) x = up[x]; if (x == root) print p } }')
[ -n "$children" ] || { echo "the web view started no process of its own"; exit 1; }
for child in $children; do
  for fd in /proc/$child/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    for ino in $own_sockets; do
      [ "$link" = "socket:[$ino]" ] && { echo "process $child ($(cat /proc/$child/comm)) inherited the program's socket $ino"; exit 1; }
    done
  done
done
port=$(ss -ltnpH 2>/dev/null | awk -v pid="pid=$app_pid," 'index($0, pid) { n = split($4, a, ":"); print a[n]; exit }')
[ -n "$port" ] || { echo "found no listening port of the program"; exit 1; }

# Any run of 64 hex digits in a file outside the temporary folder that the running program takes
# as its token is a leak.
leaks() {
  { grep -raohE '[0-9a-f]{64}' "$home" --exclude-dir=tmp 2>/dev/null || true; } | sort -u | while read -r candidate; do
    code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/status?t=$candidate" || true)
    if [ "$code" = 200 ]; then grep -rlaF "$candidate" "$home" --exclude-dir=tmp || true; fi
  done
}
# The web view writes its caches a little after the page has loaded: look again for a while.
for _ in $(seq 30); do
  found=$(leaks)
  [ -z "$found" ] || { echo "the page's token was written to:"; echo "$found"; exit 1; }
  sleep 0.1
done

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
# The web view kept its caches and storage in memory: it left no folder of its own.
stores=$(find "$home/user" -type d \( -name WebKitCache -o -name CacheStorage -o -name webkitgtk -o -path '*/share/kelmora' -o -path '*/.cache/kelmora' \) 2>/dev/null || true)
[ -z "$stores" ] || { echo "the web view kept a store on disk:"; echo "$stores"; exit 1; }
# Nothing left behind holds the page's address with its token (logs, trace, caches).
found=$(grep -rlaE 't=[0-9a-f]{16,}' "$home" --exclude-dir=tmp 2>/dev/null || true)
[ -z "$found" ] || { echo "the page's address with its token was written to:"; echo "$found"; exit 1; }
echo "window test passed"
