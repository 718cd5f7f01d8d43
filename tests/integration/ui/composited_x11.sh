#!/usr/bin/env bash
# Runs the window screenshot on a virtual X server under a compositing manager (xcompmgr).
# Usage: composited_x11.sh SCREENSHOT_PROGRAM OUTPUT.png
# Exits 77 (skipped) when Xvfb or xcompmgr is missing, unless TALVORANEST_REQUIRE_ALL is set.
set -euo pipefail
program=$1
output=$2

for tool in Xvfb xcompmgr; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    [ "${TALVORANEST_REQUIRE_ALL:-0}" != 0 ] && exit 1
    exit 77
  fi
done

folder=$(mktemp -d)
server=""
manager=""
# The manager ends with its server; a TERM alone can find it busy and leave it waiting.
cleanup() {
  local status=$?
  set +e
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && wait "$server" 2>/dev/null
  [ -n "$manager" ] && wait "$manager" 2>/dev/null
  rm -rf "$folder"
  exit "$status"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension Composite \
  3>"$folder/display" 2>"$folder/server.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$folder/display" ] && break
  sleep 0.1
done
if [ ! -s "$folder/display" ]; then
  echo "Xvfb did not start:"
  cat "$folder/server.log"
  exit 1
fi
export DISPLAY=":$(head -n1 "$folder/display")"

xcompmgr 2>"$folder/manager.log" &
manager=$!
QT_QPA_PLATFORM=xcb "$program" "$output" --composited
